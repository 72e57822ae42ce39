#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// Expenses with their categories, more product attributes and the history of prices.
class M008ExpensesAndPrices : public Migration
{
public:
    int version() const override { return 8; }
    QString name() const override;
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
