// Storage layer: the shop's books on a PostgreSQL server.
#include "data/services/database_service.h"

#include "core/errors.h"
#include "core/period.h"
#include "data/db/postgres_engine.h"
#include "data/db/read_indexes.h"
#include "data/db/schema_utils.h"
#include "data/db/server_schema.h"

#include <QDir>
#include <QRandomGenerator>
#include <QThread>

namespace vildo {

namespace {

// The attempt number at which _retryAfterCollision stops waiting and raises a message for the
// user.
constexpr int collisionAttempts = 6;

} // namespace

std::unique_ptr<DatabaseService> DatabaseService::openServer(const db::ServerAddress& address,
                                                             DatabaseOptions options)
{
    // Named for messages and logs by where it is, never with its password.
    const QString description =
        QStringLiteral("%1@%2:%3/%4").arg(address.user, address.host).arg(address.port).arg(address.database);
    // An empty localFolder falls back to defaultDataFolder(); the result of mkpath is not checked.
    const QString localFolder = options.localFolder.isEmpty() ? defaultDataFolder() : options.localFolder;
    QDir().mkpath(localFolder);
    std::unique_ptr<DatabaseService> service(
        new DatabaseService(localFolder, description, std::move(options)));
    // The connection carries the description as its path, so db.path() in errors shows
    // user@host:port/database without a password.
    service->m_connection = std::make_unique<db::Connection>(
        std::make_unique<db::PostgresConnectionEngine>(address), description);
    service->m_serverAddress = address;
    // On any failure the connection is reset before rethrowing; the service itself is destroyed as
    // the exception leaves.
    try {
        service->_initializeServer(*service->m_connection);
    } catch (...) {
        service->m_connection.reset();
        throw;
    }
    return service;
}

void DatabaseService::_initializeServer(db::Connection& db)
{
    // Russian names must fold without case, which lower() does only under a UTF-8 character type.
    if (db.scalar(QStringLiteral("SELECT lower('ЁЯ') = 'ёя'")).toLongLong() != 1) {
        throw DatabaseRefused(
            QStringLiteral("База на сервере создана без русской кодировки — создайте её заново "
                           "с кодировкой UTF8 и локалью C.UTF-8."),
            db.path());
    }
    // The schema is created before the version is read. The version is checked before the
    // contents, so a newer program's database gives SchemaTooNewException rather than the
    // "foreign" refusal.
    db::server_schema::create(db);
    db::MigrationRunner runner(db, {}, m_options.migrations,
                               [this] { return Period::formatForSql(m_options.clock->now()); });
    const int found = runner.schemaVersion();
    if (found > runner.supportedVersion())
        throw db::SchemaTooNewException(found, runner.supportedVersion());
    if (db::databaseContents(db) == db::DatabaseContents::foreign) {
        throw DatabaseRefused(
            QStringLiteral("База на сервере занята таблицами другой программы — укажите пустую "
                           "базу для Вилдо."),
            db.path());
    }
    // Seeding runs inside one transaction.
    transaction([&] { _seed(db); });
}

void DatabaseService::_retryAfterCollision(const db::SqliteError& error, int attempt)
{
    // A bare "throw;" rethrows the exception being handled, so this must be called only from
    // inside a catch block.
    const QByteArray state = error.sqlState();
    // serialization_failure, deadlock_detected
    if (state != "40001" && state != "40P01")
        throw;
    if (attempt >= collisionAttempts) {
        throw UserError(QStringLiteral("Другие кассы сейчас меняют те же данные — повторите операцию."));
    }
    // Tills that collided once should not meet again at the same instant.
    QThread::msleep(unsigned(attempt * 3 + QRandomGenerator::global()->bounded(10)));
}

void DatabaseService::_refuseOnServer(const char* what) const
{
    // Only a connection to a server refuses; a file connection, or no connection, passes.
    if (m_connection && m_connection->isServer())
        throw UserError(QStringLiteral("Базу на сервере %1 администратор сервера, а не касса.")
                            .arg(QString::fromUtf8(what)));
}

} // namespace vildo
