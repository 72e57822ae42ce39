#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// Returns of single sale lines; whole-receipt returns of the earlier schema become return records.
class M005PartialReturns : public Migration
{
public:
    int version() const override { return 5; }
    QString name() const override;
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
