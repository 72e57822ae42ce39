#pragma once
// Screens layer: the rows of the turnover statement.

#include "domain/stock/stock_control.h"

#include <QAbstractTableModel>
#include <QList>

namespace vildo {

// One row per product: its name over its quantities, and, for those who may see costs, the closing value
// over the average cost. Without the right the value column is not there at all.
class TurnoverTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Column
    {
        Product,
        Value,
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<TurnoverRow>& rows, bool costs);
    const TurnoverRow& rowAt(int row) const { return m_rows.at(row); }
    bool costsShown() const { return m_costs; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<TurnoverRow> m_rows;
    bool m_costs = false;
};

} // namespace vildo
