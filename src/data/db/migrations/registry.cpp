#include "data/db/migration_runner.h"
#include "data/db/migrations/m001_baseline.h"
#include "data/db/migrations/m002_money_and_integrity.h"

namespace vildo::db {

MigrationList allMigrations()
{
    return {
        std::make_shared<M001Baseline>(),
        std::make_shared<M002MoneyAndIntegrity>(),
        // Migrations 3 to 14 join here, one line each.
    };
}

} // namespace vildo::db
