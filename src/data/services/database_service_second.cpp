// Storage layer: a second connection to the live file, for long work off the window's thread.
#include "data/services/database_service.h"

#include "data/db/postgres_engine.h"

#include <QFileInfo>

namespace vildo {

std::unique_ptr<DatabaseService> DatabaseService::openSecond(const QString& databasePath, SecondAccess access,
                                                             std::shared_ptr<const AppClock> clock)
{
    DatabaseOptions options;
    options.clock = std::move(clock);
    std::unique_ptr<DatabaseService> service(
        new DatabaseService(QFileInfo(databasePath).absolutePath(), databasePath, std::move(options)));
    service->m_connection = std::make_unique<db::Connection>(
        databasePath, access == SecondAccess::readOnly ? db::Connection::Mode::ReadOnly
                                                       : db::Connection::Mode::ReadWriteCreate);
    db::Connection& db = *service->m_connection;
    // The window's connection may hold the file for a moment (a checkpoint, a sale); wait as it would.
    db.execute(QStringLiteral("PRAGMA busy_timeout = 5000"));
    if (access == SecondAccess::readWrite)
        db.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    // A year's sales stay cached between the steps of one read.
    db.execute(QStringLiteral("PRAGMA cache_size = -131072"));
    return service;
}

std::unique_ptr<DatabaseService> DatabaseService::openSecondConnection(SecondAccess access,
                                                                       std::shared_ptr<const AppClock> clock) const
{
    if (!m_serverAddress)
        return openSecond(m_databasePath, access, std::move(clock));
    DatabaseOptions options;
    options.clock = std::move(clock);
    std::unique_ptr<DatabaseService> service(new DatabaseService(m_dataFolder, m_databasePath, std::move(options)));
    service->m_connection = std::make_unique<db::Connection>(
        std::make_unique<db::PostgresConnectionEngine>(*m_serverAddress), m_databasePath);
    service->m_serverAddress = m_serverAddress;
    if (access == SecondAccess::readOnly)
        service->m_connection->execute(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
    return service;
}

} // namespace vildo
