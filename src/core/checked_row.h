#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <initializer_list>

namespace vildo {

// One result row read by column name. A column the query did not select is a programming fault, so asking for
// it throws at once with its name instead of reading as an empty text or zero. Columns that rows from older
// queries may lack are read through optional(), which says so where it is used.
class CheckedRow
{
public:
    explicit CheckedRow(const QVariantMap& row) : m_row(row) {}

    // The column's value (possibly NULL); throws std::invalid_argument naming the column when it is missing.
    QVariant required(const QString& column) const;
    // The first of the columns the row has; throws naming them all when it has none.
    QString requireAny(std::initializer_list<QString> columns) const;
    // The column's value, or an invalid QVariant when the row lacks it.
    QVariant optional(const QString& column) const { return m_row.value(column); }

    bool has(const QString& column) const { return m_row.contains(column); }
    const QVariantMap& map() const { return m_row; }

private:
    const QVariantMap& m_row;
};

} // namespace vildo
