#pragma once

#include "data/db/migration.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vildo::db {

class Connection;

using MigrationList = std::vector<std::shared_ptr<const Migration>>;

// Every migration of the program, in any order; the runner sorts them.
MigrationList allMigrations();

// The schema version this program brings every database to.
int targetSchemaVersion();

// The database was written by a newer program; nothing in it has been changed.
class SchemaTooNewException : public std::runtime_error
{
public:
    SchemaTooNewException(int found, int supported);
    int found() const { return m_found; }
    int supported() const { return m_supported; }

private:
    int m_found;
    int m_supported;
};

// Brings a database to the newest version, one transaction per migration.
class MigrationRunner
{
public:
    using BackupFunction = std::function<void(int currentVersion)>;
    // The time written as a migration's applied_at, as stored UTC text; empty means the system clock.
    using TimeStamp = std::function<QString()>;

    MigrationRunner(Connection& db, BackupFunction backupBeforeMigration,
                    MigrationList migrations = allMigrations(), TimeStamp appliedAt = {});

    int schemaVersion() const;
    int supportedVersion() const;
    MigrationList pending() const;
    void run();

private:
    Connection& m_db;
    BackupFunction m_backup;
    MigrationList m_migrations;
    TimeStamp m_appliedAt;
};

} // namespace vildo::db
