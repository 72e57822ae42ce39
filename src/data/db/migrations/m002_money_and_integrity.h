#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// Money moves from REAL roubles to INTEGER kopecks; foreign keys, indexes and the stock journal's
// guards arrive; duplicates that keep a unique index from being built are recorded as issues.
class M002MoneyAndIntegrity : public Migration
{
public:
    int version() const override { return 2; }
    QString name() const override { return QStringLiteral("money_in_kopecks_and_foreign_keys"); }
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
