#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// What a document line keeps until it is posted: the supplier's batch, sell-by date and VAT for a
// receipt, and the zone a stock count found the goods in.
class M017ReceiptLines : public Migration
{
public:
    int version() const override { return 17; }
    QString name() const override;
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
