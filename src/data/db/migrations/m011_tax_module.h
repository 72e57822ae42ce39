#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// Tax profile, dated tax parameters, patents and tax payments.
class M011TaxModule : public Migration
{
public:
    int version() const override { return 11; }
    QString name() const override;
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
