#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// Batches and their consumption keep their history when the product is deleted.
class M009BatchHistory : public Migration
{
public:
    int version() const override { return 9; }
    QString name() const override;
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
