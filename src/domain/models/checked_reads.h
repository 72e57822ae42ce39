#pragma once

#include "core/checked_row.h"
#include "domain/models/models.h"

// The record readers over a checked row: the same conversions as models::read…, but a column the query did
// not select fails at once, naming it. Included only by the records' own sources.
namespace vildo::models {

inline qint64 requiredId(const CheckedRow& row, const QString& name = QStringLiteral("id"))
{
    row.required(name);
    return readId(row.map(), name);
}

inline QString requiredText(const CheckedRow& row, const QString& name, const QString& fallback = QString())
{
    row.required(name);
    return readText(row.map(), name, fallback);
}

inline double requiredNumber(const CheckedRow& row, const QString& name)
{
    return readNumber(row.required(name));
}

inline bool requiredFlag(const CheckedRow& row, const QString& name)
{
    row.required(name);
    return readFlag(row.map(), name);
}

// Kopecks in name_minor, or roubles in name from before the move to kopecks.
inline Money requiredMoney(const CheckedRow& row, const QString& name)
{
    row.requireAny({name + QStringLiteral("_minor"), name});
    return readMoney(row.map(), name);
}

inline std::optional<QDateTime> requiredDateTime(const CheckedRow& row, const QString& name)
{
    row.required(name);
    return readDateTime(row.map(), name);
}

inline QDateTime requiredDateTimeOrNow(const CheckedRow& row, const QString& name, const QDateTime& now = {})
{
    row.required(name);
    return readDateTimeOrNow(row.map(), name, now);
}

// The column must be there; its value may be NULL.
inline std::optional<qint64> requiredIntegerOrNull(const CheckedRow& row, const QString& name)
{
    row.required(name);
    return readOptionalInteger(row.map(), name);
}

} // namespace vildo::models
