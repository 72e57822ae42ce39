#pragma once

#include "data/db/migration.h"

namespace vildo::db {

// A customer's own card code, for shops that hand out pre-printed cards, and the part of a return that was
// taken off the customer's debt instead of being paid back.
class M019CustomerCards : public Migration
{
public:
    int version() const override { return 19; }
    QString name() const override;
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
