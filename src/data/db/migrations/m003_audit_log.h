#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// The append-only journal of user actions; rows can be added, never changed or removed.
class M003AuditLog : public SqlMigration
{
public:
    M003AuditLog();
};

} // namespace vildo::db
