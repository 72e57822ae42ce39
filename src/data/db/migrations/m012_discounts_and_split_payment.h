#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// Line and receipt discounts and the split of a payment into cash and cashless parts.
class M012DiscountsAndSplitPayment : public Migration
{
public:
    int version() const override { return 12; }
    QString name() const override;
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
