#pragma once

#include "data/db/migration.h"

#include <QStringList>

namespace vildo::db {

// The tables of the first program generation. Works on an empty file and on databases that
// were built before migrations existed, so every statement is "if not exists".
class M001Baseline : public Migration
{
public:
    static QStringList statements();

    int version() const override { return 1; }
    QString name() const override { return QStringLiteral("baseline_1_3_0"); }
    QString fingerprint() const override;
    void up(Connection& db) const override;
};

} // namespace vildo::db
