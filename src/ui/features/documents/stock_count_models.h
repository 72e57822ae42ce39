#pragma once
// Screens layer: the two lists of the stock count window.

#include "ui/view_models/stock_count.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>

namespace vildo {

// What was counted: product, in this zone, in all zones, on the books, difference.
class CountedTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<CountedRow>& rows);
    const QList<CountedRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<CountedRow> m_rows;
};

// What no zone counted, each with a box: ticked, it is counted as zero; unticked, it is left as it is.
class UncountedTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<UncountedRow>& rows);
    // The ticked products.
    QList<Product> zeroed() const;
    void setAllZeroed(bool zeroed);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<UncountedRow> m_rows;
    QSet<qint64> m_zeroed;
};

} // namespace vildo
