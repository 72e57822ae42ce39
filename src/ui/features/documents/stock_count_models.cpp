/*
 * Two table models for the stock count window, each fed a whole list from StockCount and reset on
 * every setRows. The counted model shows read-only figures per product. The uncounted model adds
 * one tick per product, kept as a set of product ids, and hands back the ticked products so they
 * are counted as zero when the count is posted.
 */
#include "ui/features/documents/stock_count_models.h"

#include "core/quantity.h"

namespace vildo {

namespace {

QString signedQuantity(double value, const QString& unit)
{
    if (quantities::isZero(value))
        return QStringLiteral("0");
    const QString text = quantities::text(std::abs(value), unit);
    return (value > 0 ? QStringLiteral("+") : QStringLiteral("−")) + text;
}

} // namespace

void CountedTableModel::setRows(const QList<CountedRow>& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int CountedTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no child rows under any index.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CountedTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant CountedTableModel::data(const QModelIndex& index, int role) const
{
    // A row past the list gives nothing, guarding against an index left over from before a reset.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CountedRow& row = m_rows.at(index.row());
    const QString& unit = row.product.unit();
    // Every column except the product name is right-aligned.
    if (role == Qt::TextAlignmentRole && index.column() > 0)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return row.product.name();
    case 1:
        return quantities::text(row.inZone, unit);
    case 2:
        return quantities::text(row.counted, unit);
    case 3:
        return quantities::text(row.booked, unit);
    // Column 4, and any column past it, is the signed difference.
    default:
        return signedQuantity(row.difference(), unit);
    }
}

QVariant CountedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QStringLiteral("Товар"), QStringLiteral("В этой зоне"),
                                    QStringLiteral("Насчитано всего"), QStringLiteral("По учёту"),
                                    QStringLiteral("Разница")};
    // value() gives an empty string for a section past the titles.
    return titles.value(section);
}

void UncountedTableModel::setRows(const QList<UncountedRow>& rows)
{
    beginResetModel();
    m_rows = rows;
    // New rows start with no ticks, so ticks from an earlier visit to the finishing page are
    // dropped.
    m_zeroed.clear();
    endResetModel();
}

QList<Product> UncountedTableModel::zeroed() const
{
    QList<Product> products;
    // Ticked products come back in row order; a ticked id without a row gives nothing.
    for (const UncountedRow& row : m_rows)
        if (m_zeroed.contains(row.product.id()))
            products << row.product;
    return products;
}

void UncountedTableModel::setAllZeroed(bool zeroed)
{
    // A full reset, since every row's tick and third column may change.
    beginResetModel();
    m_zeroed.clear();
    if (zeroed)
        for (const UncountedRow& row : m_rows)
            m_zeroed.insert(row.product.id());
    endResetModel();
}

int UncountedTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int UncountedTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant UncountedTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const UncountedRow& row = m_rows.at(index.row());
    // The tick is looked up by product id in m_zeroed. The third column shows what posting will do
    // with the product.
    const bool zeroed = m_zeroed.contains(row.product.id());
    switch (index.column()) {
    case 0:
        if (role == Qt::CheckStateRole)
            return zeroed ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return row.product.name();
        break;
    case 1:
        if (role == Qt::DisplayRole)
            return quantities::text(row.booked, row.product.unit());
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        if (role == Qt::DisplayRole)
            return zeroed ? QStringLiteral("считать нулём") : QStringLiteral("оставить как есть");
    }
    return {};
}

bool UncountedTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the tick in column 0 can be set.
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    const qint64 id = m_rows.at(index.row()).product.id();
    if (value.toInt() == Qt::Checked)
        m_zeroed.insert(id);
    else
        m_zeroed.remove(id);
    // Columns 0 to 2 are announced, since the third column's text follows the tick.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 2));
    return true;
}

Qt::ItemFlags UncountedTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Column 0 is user-checkable, which lets the view toggle it through setData.
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant UncountedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QStringLiteral("Не пересчитан"), QStringLiteral("По учёту"),
                                    QStringLiteral("При проведении")};
    return titles.value(section);
}

} // namespace vildo
