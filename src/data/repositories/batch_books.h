#pragma once

// Repository layer: the stock batches' books — receiving, issuing oldest first, the cost of what left,
// averages and expiry — over the database. Used by the repository alone; the rules come from
// domain/stock/costing.h.

#include "core/app_clock.h"
#include "domain/stock/costing.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace vildo {

namespace db {
class Connection;
}

// Opens no transaction: every call runs inside the caller's, so a later failure undoes the batch changes too.
class BatchBooks
{
public:
    // The accessor is asked at every use, because a restore replaces the connection.
    BatchBooks(std::function<db::Connection&()> database, std::shared_ptr<const AppClock> clock);

    // Read afresh each time: a change of method applies to the next issue.
    CostingMethod method() const;

    // A new open batch; returns its id. A quantity that is not a positive number is refused.
    qint64 receive(Money cost, qint64 productId, double quantity, const QString& batchNumber = {},
                   std::optional<qint64> documentId = {}, std::optional<qint64> supplierId = {});
    // The same with what the supplier states of the batch: the sell-by day is kept as its local start.
    qint64 receiveBatch(Money cost, qint64 productId, double quantity, const ReceivedBatch& details,
                        std::optional<qint64> documentId = {}, std::optional<qint64> supplierId = {});
    // Takes the quantity from the open batches, oldest first, and returns its cost by the current method.
    // Issuing more than the batches hold is allowed: the remainder is costed at the average.
    CostOfGoods issue(qint64 productId, qint64 refId, const QString& refType, double quantity);
    // Goods a customer brought back become a new batch at the cost recorded on the sold line.
    void receiveReturn(qint64 productId, Money cost, double quantity);

    // Undoing a cancelled document. Both leave a consumption row per batch touched, with the reference
    // type followed by "_cancel" and the same id, so each batch's history still adds up to what it holds.
    // Puts what the reference consumed back into the batches it came from (as negative rows).
    void returnConsumption(const QString& refType, qint64 refId);
    // Takes the batches the document received back out of stock ("document_cancel"). False, with nothing
    // changed, when part of any of them has already left.
    bool withdrawReceived(qint64 documentId);

    // The average of the open batches; without any, the last cached average, else the product's cost.
    Money averageCost(qint64 productId) const;
    // The goods of every active product as they stood just before `moment` (now when absent), by product id.
    // Batches received since are left out and what left them since is put back, so the figure for a past
    // moment stays put whatever happens later. Goods of archived and deleted products count nowhere.
    // Every stock value the program shows is made from this.
    QHash<qint64, StockHolding> holdings(const std::optional<QDateTime>& moment = std::nullopt) const;
    // The sum of the holdings' values.
    Money stockValue(const std::optional<QDateTime>& moment = std::nullopt) const;
    // Every batch of the product, exhausted ones too, oldest first.
    QList<Batch> batchesOf(qint64 productId) const;
    // Open batches whose last day of sale is within `days` days from today or already past, soonest first.
    QList<Batch> expiring(int days = costing::expiryWindowDays) const;
    // The product's oldest open batch, the one a sale takes first, when its last day of sale has passed.
    std::optional<Batch> expiredOldestOpen(qint64 productId) const;

private:
    void _refreshAverage(qint64 productId);
    // One consumption row at the clock's now.
    void _consume(qint64 batchId, const QVariant& productId, const QString& refType, qint64 refId,
                  double quantity, const QVariant& costMinor);
    QList<Batch> _batches(const QString& sql, const QVariantList& params) const;
    // Every batch of an active product with goods in it just before the moment (now when absent): its
    // product, unit cost and the quantity it held.
    void _eachBatchAt(const std::optional<QDateTime>& moment,
                      const std::function<void(qint64, Money, double)>& visit) const;

    std::function<db::Connection&()> m_database;
    std::shared_ptr<const AppClock> m_clock;
};

} // namespace vildo
