#pragma once

#include "core/app_clock.h"
#include "core/money.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace vildo {

namespace db {
class Connection;
}

// How the cost of goods that leave is computed. Stored in settings.costing_method by name.
enum class CostingMethod
{
    average, // weighted average of what is in stock before the issue
    fifo,    // the batches' own costs, oldest first
};

// "fifo" exactly gives fifo; anything else, empty text included, gives average.
CostingMethod parseCostingMethod(const QString& value);
QString costingMethodName(CostingMethod method);

// One row of stock_batches, read with the supplier's name.
struct Batch
{
    qint64 id = 0;
    QDateTime receivedAt;
    Money costMoney; // per unit
    double quantity = 0;
    double quantityLeft = 0;
    std::optional<QDateTime> expiresAt;
    QString batchNumber;
    QString supplierName;

    // A received_at that is missing or unreadable becomes `now`.
    static Batch fromMap(const QVariantMap& row, const QDateTime& now);

    // What is left of the batch at its own cost.
    Money valueMoney() const;
    // Whole days until expiry, truncated toward zero; none without an expiry date.
    std::optional<qint64> daysToExpiry(const QDateTime& now) const;
};

// The cost of one issue.
struct CostOfGoods
{
    Money totalMoney;
    Money unitCostMoney;

    static CostOfGoods zero() { return {}; }
    friend bool operator==(const CostOfGoods&, const CostOfGoods&) = default;
};

// One product's goods at a moment: what its batches held then, each batch at its own cost.
struct StockHolding
{
    double quantity = 0;
    Money valueMoney;      // each batch's part rounded to the kopeck on its own, then added up
    double exactMinor = 0; // the same before rounding, which the average is taken from

    // As averageCost reckons it: the unrounded value over the quantity, to the kopeck, halves up; none when
    // the batches held nothing.
    std::optional<Money> averageMoney() const;
};

// Stock as batches: receiving, issuing oldest first, the cost of what left, averages and expiry.
// Opens no transaction: every call runs inside the caller's, so a later failure undoes the batch changes too.
class CostingService
{
public:
    // The accessor is asked at every use, because a restore replaces the connection.
    CostingService(std::function<db::Connection&()> database, std::shared_ptr<const AppClock> clock);

    // Read afresh each time: a change of method applies to the next issue.
    CostingMethod method() const;

    // A new open batch; returns its id. A quantity that is not a positive number is refused.
    qint64 receive(Money cost, qint64 productId, double quantity, const QString& batchNumber = {},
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
    // Open batches expiring within 30 days or already expired, soonest first.
    QList<Batch> expiring() const;

private:
    void _refreshAverage(qint64 productId);
    QList<Batch> _batches(const QString& sql, const QVariantList& params) const;
    // Every batch of an active product with goods in it just before the moment (now when absent): its
    // product, unit cost and the quantity it held.
    void _eachBatchAt(const std::optional<QDateTime>& moment,
                      const std::function<void(qint64, Money, double)>& visit) const;

    std::function<db::Connection&()> m_database;
    std::shared_ptr<const AppClock> m_clock;
};

} // namespace vildo
