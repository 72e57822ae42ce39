#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// The audit log's hash chain: a hash on every row, and the rows already there chained as they stand.
class M016AuditChain : public Migration
{
public:
    int version() const override { return 16; }
    QString name() const override;
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
