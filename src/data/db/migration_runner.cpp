/*
 * Reads a database's schema version, refuses one written by a newer program, and applies the
 * pending migrations in ascending version order. run() first backs up a database that already
 * holds data, then gives each migration its own transaction, in which up(), the schema_migrations
 * row and the new user_version go together. Foreign keys are switched off around the whole loop
 * and switched back on whether run() finishes or throws.
 */
#include "data/db/migration_runner.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"
#include "data/db/transaction.h"

#include <QDateTime>

#include <algorithm>

namespace vildo::db {

int targetSchemaVersion()
{
    // Zero when the program has no migrations.
    int highest = 0;
    for (const auto& migration : allMigrations())
        highest = std::max(highest, migration->version());
    return highest;
}

SchemaTooNewException::SchemaTooNewException(int found, int supported)
    : std::runtime_error(QStringLiteral("База данных создана более новой версией программы (схема %1, "
                                        "поддерживается %2). Обновите программу.")
                             .arg(found)
                             .arg(supported)
                             .toStdString()),
      m_found(found), m_supported(supported)
{
}

MigrationRunner::MigrationRunner(Connection& db, BackupFunction backupBeforeMigration,
                                 MigrationList migrations, TimeStamp appliedAt)
    : m_db(db), m_backup(std::move(backupBeforeMigration)), m_migrations(std::move(migrations)),
      m_appliedAt(std::move(appliedAt))
{
    // The default stamp has the same 'YYYY-MM-DD HH:MM:SS' UTC text shape as SQLite's
    // datetime('now'), which is the column's own default.
    if (!m_appliedAt) {
        m_appliedAt = [] {
            return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        };
    }
    // Sorting ascending lets supportedVersion() take the last entry and lets pending() return
    // migrations in run order.
    std::sort(m_migrations.begin(), m_migrations.end(),
              [](const auto& a, const auto& b) { return a->version() < b->version(); });
}

int MigrationRunner::schemaVersion() const
{
    // A server has no user_version: the newest migration it records is its version.
    if (m_db.isServer()) {
        if (!tableExists(m_db, QStringLiteral("schema_migrations")))
            return 0;
        // MAX over an empty registry is NULL, which COALESCE turns into 0.
        return int(m_db.scalar(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")).toLongLong());
    }
    return int(m_db.scalar(QStringLiteral("PRAGMA user_version")).toLongLong());
}

int MigrationRunner::supportedVersion() const
{
    return m_migrations.empty() ? 0 : m_migrations.back()->version();
}

MigrationList MigrationRunner::pending() const
{
    const int current = schemaVersion();
    MigrationList result;
    for (const auto& migration : m_migrations) {
        // Strictly newer only: at version 1 with migrations 1, 2 and 3 this yields 2 and 3, and a
        // migration numbered at or below the current version is never run.
        if (migration->version() > current)
            result.push_back(migration);
    }
    return result;
}

void MigrationRunner::run()
{
    const int version = schemaVersion();
    // Thrown before anything is written, so a too-new database is left untouched.
    if (supportedVersion() < version)
        throw SchemaTooNewException(version, supportedVersion());

    // Decided before the registry exists: a brand-new file is empty, a pre-migration database is not.
    const bool holdsData = version >= 1 || databaseContents(m_db) != DatabaseContents::empty;

    // A server's schema is made whole by server_schema::create, its registry with it.
    if (!m_db.isServer())
        m_db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations ("
                                "version INTEGER PRIMARY KEY, "
                                "name TEXT NOT NULL, "
                                "fingerprint TEXT NOT NULL DEFAULT '', "
                                "applied_at TEXT NOT NULL DEFAULT (datetime('now')))"));

    const MigrationList todo = pending();
    if (todo.empty())
        return;

    const bool foreignKeysWereOn = m_db.scalar(QStringLiteral("PRAGMA foreign_keys")).toLongLong() == 1;
    if (foreignKeysWereOn)
        m_db.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    const auto restoreForeignKeys = [&] {
        if (foreignKeysWereOn)
            m_db.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    };

    try {
        // The backup receives the version it is taken at; a brand-new empty file is not backed up.
        if (holdsData && m_backup)
            m_backup(version);
    } catch (...) {
        restoreForeignKeys();
        throw;
    }

    // Each migration commits on its own, so when one throws, the ones before it stay applied and
    // the registry shows where the run stopped.
    for (const auto& migration : todo) {
        try {
            TransactionStack transaction;
            transaction.run(m_db, [&] {
                migration->up(m_db);
                m_db.run(
                    QStringLiteral("INSERT INTO schema_migrations (version, name, fingerprint, applied_at) "
                                   "VALUES (?, ?, ?, ?)"),
                    {migration->version(), migration->name(), migration->fingerprint(), m_appliedAt()});
                m_db.execute(QStringLiteral("PRAGMA user_version = %1").arg(migration->version()));
            });
        } catch (...) {
            restoreForeignKeys();
            throw;
        }
    }
    restoreForeignKeys();
}

} // namespace vildo::db
