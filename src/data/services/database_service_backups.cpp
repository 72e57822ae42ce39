#include "data/services/database_service.h"

#include "core/errors.h"
#include "core/period.h"
#include "data/db/schema_utils.h"
#include "data/services/database_service_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vildo {

using database_files::copyOver;
using database_files::removeWithJournal;
using database_files::replaceFile;

QList<BackupFile> DatabaseService::listBackups() const
{
    QList<BackupFile> files;
    const QFileInfoList entries = QDir(backupDirectory()).entryInfoList(QDir::Files);
    for (const QFileInfo& entry : entries) {
        if (entry.filePath().endsWith(QLatin1String(".db")))
            files.append({entry.absoluteFilePath(), entry.lastModified(), entry.size()});
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const BackupFile& a, const BackupFile& b) { return a.modified > b.modified; });
    return files;
}

std::optional<QDateTime> DatabaseService::lastBackupAt() const
{
    const auto files = listBackups();
    if (files.isEmpty())
        return std::nullopt;
    return files.first().modified;
}

int DatabaseService::verifyBackup(const QString& path) const
{
    if (!QFileInfo(path).isFile())
        throw UserError(QStringLiteral("Файл резервной копии не найден"));
    return _inspectBackup(path, true);
}

int DatabaseService::_inspectBackup(const QString& path, bool fullCheck) const
{
    try {
        db::Connection file(path, db::Connection::Mode::ReadOnly);
        const int version = int(file.scalar(QStringLiteral("PRAGMA user_version")).toLongLong());
        const int target = db::targetSchemaVersion();
        if (version > target)
            throw db::SchemaTooNewException(version, target);
        const QString check = file.scalar(fullCheck ? QStringLiteral("PRAGMA integrity_check")
                                                     : QStringLiteral("PRAGMA quick_check")).toString();
        if (check.toLower() != QLatin1String("ok"))
            throw UserError(QStringLiteral("Резервная копия повреждена: %1").arg(check));
        // An empty file or another program's database passes both checks; restoring it would put an
        // empty shop in place of the real one.
        switch (db::databaseContents(file)) {
        case db::DatabaseContents::empty:
            throw UserError(QStringLiteral("Это не файл резервной копии: в нём нет ни одной таблицы"));
        case db::DatabaseContents::foreign:
            throw UserError(QStringLiteral("Это не файл резервной копии: в нём нет данных этой программы"));
        case db::DatabaseContents::program:
            break;
        }
        return version;
    } catch (const db::SqliteError& error) {
        throw UserError(QStringLiteral("Это не файл резервной копии: %1").arg(error.message()));
    }
}

RestoreReport DatabaseService::restore(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw UserError(QStringLiteral("Файл резервной копии не найден"));
    RestoreReport report;
    report.sourceVersion = _inspectBackup(path);
    db::Connection& live = connection();
    // From here on the connection is the restore's alone.
    m_restoring = true;
    struct RestoringFlag
    {
        std::atomic<bool>& flag;
        ~RestoringFlag() { flag = false; }
    } restoring{m_restoring};
    report.safetyCopyPath = _writeBackup(live, QStringLiteral("before-restore"));

    // The copy is migrated and seeded beside the live file first: if that fails, the live
    // database has not been touched and stays open.
    const QString staged = m_databasePath + QStringLiteral(".restore");
    removeWithJournal(staged);
    try {
        copyOver(path, staged);
        db::Connection copy(staged);
        _initialize(copy);
        copy.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS restore_log ("
                                    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "at TEXT NOT NULL DEFAULT (datetime('now')), "
                                    "source TEXT NOT NULL, "
                                    "source_version INTEGER NOT NULL DEFAULT 0, "
                                    "safety_copy TEXT NOT NULL DEFAULT '')"));
        copy.run(QStringLiteral(
                     "INSERT INTO restore_log (at, source, source_version, safety_copy) VALUES (?, ?, ?, ?)"),
                 {Period::formatForSql(m_options.clock->now()), path, report.sourceVersion,
                  report.safetyCopyPath});
        // Folds the write-ahead log into the file, so the one file holds everything.
        copy.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        copy.execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
    } catch (const std::exception& error) {
        removeWithJournal(staged);
        throw UserError(
            QStringLiteral("Не удалось восстановить копию: %1").arg(QString::fromUtf8(error.what())));
    }

    m_connection.reset();
    try {
        QFile::remove(m_databasePath + QStringLiteral("-wal"));
        QFile::remove(m_databasePath + QStringLiteral("-shm"));
        replaceFile(staged, m_databasePath);
        m_connection = std::make_unique<db::Connection>(m_databasePath);
        _initialize(*m_connection);
    } catch (const std::exception& error) {
        // Whatever went wrong, the shop gets back the data it had a moment ago.
        const QString message = QString::fromUtf8(error.what());
        m_connection.reset();
        removeWithJournal(staged);
        QFile::remove(m_databasePath + QStringLiteral("-wal"));
        QFile::remove(m_databasePath + QStringLiteral("-shm"));
        copyOver(report.safetyCopyPath, m_databasePath);
        m_connection = std::make_unique<db::Connection>(m_databasePath);
        _initializeOrClose();
        throw UserError(QStringLiteral("Не удалось восстановить копию: %1").arg(message));
    }
    report.finalVersion = int(m_connection->scalar(QStringLiteral("PRAGMA user_version")).toLongLong());
    return report;
}

} // namespace vildo
