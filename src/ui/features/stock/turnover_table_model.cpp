/*
 * Holds the rows of the turnover statement for a table view and answers each cell by its column.
 * setRows replaces the whole list and the costs flag inside one model reset, so views re-read both
 * counts. The product column gives the name as display text and the four quantities under
 * secondLineRole for the two-line delegate. The value column exists only when costs are on, and
 * gives the closing value, the average cost and right alignment.
 */
#include "ui/features/stock/turnover_table_model.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "ui/features/stock/two_line_delegate.h"

namespace vildo {

void TurnoverTableModel::setRows(const QList<TurnoverRow>& rows, bool costs)
{
    beginResetModel();
    m_rows = rows;
    m_costs = costs;
    endResetModel();
}

int TurnoverTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TurnoverTableModel::columnCount(const QModelIndex& parent) const
{
    // The column count follows m_costs, so a reset with costs off drops the Value column entirely:
    // costs false gives 1 column, costs true gives 2.
    return parent.isValid() ? 0 : (m_costs ? 2 : 1);
}

QVariant TurnoverTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const TurnoverRow& row = m_rows.at(index.row());
    const auto column = Column(index.column());
    if (column == Column::Product) {
        if (role == Qt::DisplayRole)
            return row.name;
        // Closing is computed by the row itself, and the unit is appended once after the last
        // figure.
        if (role == secondLineRole)
            return QStringLiteral("начало %1 · приход %2 · расход %3 · конец %4 %5")
                .arg(quantities::number(row.opening, row.unit), quantities::number(row.incoming, row.unit),
                     quantities::number(row.outgoing, row.unit), quantities::number(row.closing(), row.unit),
                     row.unit);
        return {};
    }
    // Any column other than Product falls through to these value-column roles.
    if (role == Qt::DisplayRole)
        return moneyText(row.closingValueMoney());
    if (role == secondLineRole)
        return QStringLiteral("по ") + row.avgCostMoney.format();
    if (role == Qt::TextAlignmentRole)
        return (Qt::AlignRight | Qt::AlignVCenter).toInt();
    return {};
}

QVariant TurnoverTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return Column(section) == Column::Product ? QStringLiteral("Товар") : QStringLiteral("Стоимость");
}

} // namespace vildo
