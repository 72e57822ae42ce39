#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// Organisations, stores, warehouses and cash registers; earlier rows belong to the first of each.
class M010StoresAndWarehouses : public Migration
{
public:
    int version() const override { return 10; }
    QString name() const override;
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
