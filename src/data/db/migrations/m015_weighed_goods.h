#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// Goods sold by weight: a product's scale code and its fractional mark, and a sale line's amount when a
// price barcode fixed it.
class M015WeighedGoods : public Migration
{
public:
    int version() const override { return 15; }
    QString name() const override;
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
