#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// Numbers, dates, authorship, posting and cancelling of stock documents; earlier documents become posted.
class M004DocumentLifecycle : public Migration
{
public:
    int version() const override { return 4; }
    QString name() const override;
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
