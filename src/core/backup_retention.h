#pragma once
// Core layer: which backups stay. The copies made on their own (one a day and one per closed shift) are
// thinned: the newest copy of each of the last 7 days that have one, of the last 4 weeks and of the last 12
// months stays. A copy made by hand, before a schema change or before a restore is never deleted. A pure
// rule over file names, so a year of copies is a plain loop in a test.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vildo::backup_retention {

enum class Kind
{
    automatic,       // "auto-…", "auto-shift-42-…"
    manual,          // "vildo-…"
    beforeMigration, // "before-v15-…"
    beforeRestore,   // "before-restore-…"
    other,           // a copy named some other way: kept
};

struct Copy
{
    QString name;
    QDateTime at; // local, from the name
    Kind kind = Kind::other;
    std::optional<qint64> shiftId;
};

// "auto-2026-03-02-18-30-00.db", "auto-shift-42-2026-03-02-18-30-00-2.db"; absent for a name that carries
// no stamp.
std::optional<Copy> parse(const QString& fileName);
QString automaticPrefix(std::optional<qint64> shiftId = std::nullopt);

struct Policy
{
    int daily = 7;
    int weekly = 4;
    int monthly = 12;
};

// The names of the automatic copies that the policy lets go; every other kind stays.
QStringList toDelete(const QList<Copy>& copies, const Policy& policy = {});

} // namespace vildo::backup_retention
