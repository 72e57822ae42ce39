#pragma once
// Screens layer: batches as the stock report lists them, either one product's or those about to expire.

#include "domain/stock/costing.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>

namespace vildo {

// A row per batch: an icon, a title over a line of quantities and dates, and, for those who may see costs,
// the value of what is left. Without the right the value column and the unit cost are not there at all.
class BatchListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Kind
    {
        ofProduct, // every batch of one product: "{received} · по {cost}"
        expiring,  // batches whose shelf life runs out: days left or since expiry
    };

    explicit BatchListModel(Kind kind, QObject* parent = nullptr);

    // `now` counts the days to expiry.
    void setBatches(const QList<Batch>& batches, const QDateTime& now, bool costs);
    const Batch& batchAt(int row) const { return m_batches.at(row); }
    bool costsShown() const { return m_costs; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The texts of one row, for the list and for tests.
    QString title(int row) const;
    QString line(int row) const;
    // Expired batches carry the red warning, the others the amber clock.
    bool expired(int row) const;

private:
    Kind m_kind;
    QList<Batch> m_batches;
    QDateTime m_now;
    bool m_costs = false;
};

} // namespace vildo
