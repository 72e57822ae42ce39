#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// Columns for transfers between warehouses, orders and linked documents.
class M014WarehouseDocuments : public Migration
{
public:
    int version() const override { return 14; }
    QString name() const override;
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
