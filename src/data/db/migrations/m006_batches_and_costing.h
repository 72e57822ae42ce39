#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// Stock batches and their consumption for costing; current stock becomes an opening batch.
class M006BatchesAndCosting : public Migration
{
public:
    int version() const override { return 6; }
    QString name() const override;
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
