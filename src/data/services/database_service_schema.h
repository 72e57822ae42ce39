#pragma once

#include "data/db/migration_runner.h"

#include <QHash>
#include <QString>

#include <map>
#include <mutex>

// The schema objects a database of this program may hold, for checking a backup before it is restored.
// Storage layer.
namespace vildo::db {
class Connection;
}

namespace vildo::database_schema {

// The statement that makes the log of restores; a restored shop holds that table at every version.
QString restoreLogStatement();

// What this program's own migrations make at each version, built once per version in memory, and the check of
// a file against it.
class Reference
{
public:
    explicit Reference(db::MigrationList migrations);

    // Empty when every table, index, trigger and view of the file is one this program has at `version`, with
    // the same statement; otherwise what the first other one is, e.g. "чужой триггер «x»". Tables may list
    // their columns in another order: a column added later stands last in a shop that began on the first
    // program. A file at version 0 was written by that first program: its tables and indexes are checked by
    // name only, and it may hold no triggers or views.
    QString foreignObject(db::Connection& file, int version) const;

private:
    // Each object's statement in a comparable form, by its type and name.
    using Objects = QHash<QString, QString>;

    const Objects& objectsAt(int version) const;

    db::MigrationList m_migrations;
    // A restore may run on a worker thread while the window checks another copy.
    mutable std::mutex m_mutex;
    mutable std::map<int, Objects> m_byVersion;
};

} // namespace vildo::database_schema
