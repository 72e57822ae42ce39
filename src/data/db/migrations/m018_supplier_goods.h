#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// What a supplier calls the shop's goods: his own code (or, without one, his name for them) from earlier
// УПД imports, so his next invoice finds the same product.
class M018SupplierGoods : public Migration
{
public:
    int version() const override { return 18; }
    QString name() const override;
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
