// Storage layer: a second connection to the live file, for long work off the window's thread.
#include "data/services/database_service.h"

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

} // namespace vildo
