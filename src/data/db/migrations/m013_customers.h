#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// Customers, their payments and sales on credit.
class M013Customers : public Migration
{
public:
    int version() const override { return 13; }
    QString name() const override;
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
