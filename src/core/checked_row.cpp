/*
 * Looks up columns in the wrapped row map and throws std::invalid_argument naming the missing
 * column or columns.
 */
#include "core/checked_row.h"

#include "core/errors.h"

#include <QStringList>

namespace vildo {

QVariant CheckedRow::required(const QString& column) const
{
    const auto found = m_row.constFind(column);
    if (found == m_row.constEnd())
        throw argumentError(QStringLiteral("Row has no column %1").arg(column));
    return found.value();
}

// Tries the columns in the order given, so the first one listed wins when the row has several.
QString CheckedRow::requireAny(std::initializer_list<QString> columns) const
{
    for (const QString& column : columns) {
        if (m_row.contains(column))
            return column;
    }
    throw argumentError(
        QStringLiteral("Row has no column %1").arg(QStringList(columns).join(QStringLiteral(" or "))));
}

} // namespace vildo
