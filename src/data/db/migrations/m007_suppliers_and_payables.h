#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// Supplier requisites, payment terms and supplier payments.
class M007SuppliersAndPayables : public Migration
{
public:
    int version() const override { return 7; }
    QString name() const override;
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
