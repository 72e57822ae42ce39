#include "domain/stock/costing.h"

#include "core/errors.h"
#include "core/period.h"
#include "data/db/sqlite.h"
#include "domain/models/checked_reads.h"

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vildo {

namespace {

// Below this a quantity counts as nothing.
constexpr double kQuantityEpsilon = 1e-9;
constexpr int kExpiryWindowDays = 30;

// The columns Batch::fromMap reads, with the supplier's name beside each batch.
const QString batchSelect =
    QStringLiteral("SELECT b.id, b.received_at, b.cost_minor, b.qty, b.qty_left, b.expires_at, "
                   "b.batch_number, COALESCE(s.name, '') AS supplier_name FROM stock_batches b "
                   "LEFT JOIN suppliers s ON s.id = b.supplier_id ");

} // namespace

CostingMethod parseCostingMethod(const QString& value)
{
    return value == QStringLiteral("fifo") ? CostingMethod::fifo : CostingMethod::average;
}

QString costingMethodName(CostingMethod method)
{
    switch (method) {
    case CostingMethod::fifo:
        return QStringLiteral("fifo");
    case CostingMethod::average:
        break;
    }
    return QStringLiteral("average");
}

Batch Batch::fromMap(const QVariantMap& map, const QDateTime& now)
{
    const CheckedRow row(map);
    Batch batch;
    batch.id = row.required(QStringLiteral("id")).toLongLong();
    batch.receivedAt = Period::parseSql(row.required(QStringLiteral("received_at"))).value_or(now);
    batch.costMoney = models::requiredMoney(row, QStringLiteral("cost"));
    batch.quantity = row.required(QStringLiteral("qty")).toDouble();
    batch.quantityLeft = row.required(QStringLiteral("qty_left")).toDouble();
    batch.expiresAt = Period::parseSql(row.required(QStringLiteral("expires_at")));
    batch.batchNumber = row.required(QStringLiteral("batch_number")).toString();
    batch.supplierName = row.required(QStringLiteral("supplier_name")).toString();
    return batch;
}

Money Batch::valueMoney() const
{
    return costMoney.multiply(quantityLeft);
}

std::optional<qint64> Batch::daysToExpiry(const QDateTime& now) const
{
    if (!expiresAt)
        return std::nullopt;
    // Integer division truncates toward zero: 36 hours either way is one day.
    return now.secsTo(*expiresAt) / (24 * 60 * 60);
}

CostingService::CostingService(std::function<db::Connection&()> database,
                               std::shared_ptr<const AppClock> clock)
    : m_database(std::move(database)), m_clock(clock ? std::move(clock) : std::make_shared<AppClock>())
{
}

CostingMethod CostingService::method() const
{
    const QVariant value = m_database().scalar(QStringLiteral("SELECT value FROM settings WHERE key = ?"),
                                               {QStringLiteral("costing_method")});
    return parseCostingMethod(value.toString());
}

qint64 CostingService::receive(Money cost, qint64 productId, double quantity, const QString& batchNumber,
                               std::optional<qint64> documentId, std::optional<qint64> supplierId)
{
    // Written this way so that NaN and infinities are refused too: they would poison every average.
    if (!(quantity > 0) || !std::isfinite(quantity))
        throw UserError(QStringLiteral("Количество поступления должно быть больше нуля"));

    db::Connection& db = m_database();
    db.run(QStringLiteral("INSERT INTO stock_batches (product_id, document_id, supplier_id, cost_minor, qty, "
                          "qty_left, expires_at, batch_number, supplier_document, received_at) "
                          "VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?, ?)"),
           {productId, db::nullable(documentId), db::nullable(supplierId), cost.minor(), quantity, quantity,
            batchNumber, QStringLiteral(""), Period::formatForSql(m_clock->now())});
    const qint64 id = db.lastInsertId();
    _refreshAverage(productId);
    return id;
}

CostOfGoods CostingService::issue(qint64 productId, qint64 refId, const QString& refType, double quantity)
{
    if (!(quantity > 0))
        return CostOfGoods::zero();
    // An endless quantity would drain every batch and then fail on the cost; refuse before writing.
    if (!std::isfinite(quantity))
        throw argumentError(QStringLiteral("Количество списания должно быть конечным числом"));

    // Read before anything is consumed: it prices a shortage and the whole issue under the average method.
    const Money average = averageCost(productId);
    db::Connection& db = m_database();
    const QList<QVariantMap> open =
        db.select(QStringLiteral("SELECT id, cost_minor, qty_left FROM stock_batches "
                                 "WHERE product_id = ? AND qty_left > 0 ORDER BY received_at, id"),
                  {productId});

    double remaining = quantity;
    Money batchTotal;
    for (const QVariantMap& batch : open) {
        if (remaining <= kQuantityEpsilon)
            break;
        const qint64 batchId = batch.value(QStringLiteral("id")).toLongLong();
        const Money unitCost = models::readMoney(batch, QStringLiteral("cost"));
        const double taken = std::min(batch.value(QStringLiteral("qty_left")).toDouble(), remaining);
        db.run(QStringLiteral("UPDATE stock_batches SET qty_left = qty_left - ? WHERE id = ?"),
               {taken, batchId});
        db.run(QStringLiteral(
                   "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, "
                   "cost_minor, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {batchId, productId, refType, refId, taken, unitCost.minor(),
                Period::formatForSql(m_clock->now())});
        // Each batch's part is rounded on its own, so the total matches the consumption rows.
        batchTotal = batchTotal + unitCost.multiply(taken);
        remaining -= taken;
    }
    // More than the batches hold: the uncovered part is priced at the average, without an error.
    if (remaining > kQuantityEpsilon)
        batchTotal = batchTotal + average.multiply(remaining);

    const Money total = method() == CostingMethod::fifo ? batchTotal : average.multiply(quantity);
    _refreshAverage(productId);
    const Money unit =
        Money::fromMinor(roundToInt(static_cast<double>(total.minor()) / quantity, Rounding::halfUp));
    return {total, unit};
}

void CostingService::receiveReturn(qint64 productId, Money cost, double quantity)
{
    if (!(quantity > 0))
        return;
    if (!std::isfinite(quantity))
        throw argumentError(QStringLiteral("Количество возврата должно быть конечным числом"));

    m_database().run(QStringLiteral("INSERT INTO stock_batches (product_id, cost_minor, qty, qty_left, "
                                    "batch_number, received_at) VALUES (?, ?, ?, ?, ?, ?)"),
                     {productId, cost.minor(), quantity, quantity, QStringLiteral("Возврат покупателя"),
                      Period::formatForSql(m_clock->now())});
    _refreshAverage(productId);
}

void CostingService::returnConsumption(const QString& refType, qint64 refId)
{
    db::Connection& db = m_database();
    const QString now = Period::formatForSql(m_clock->now());
    const QList<QVariantMap> consumed = db.select(
        QStringLiteral("SELECT batch_id, product_id, qty, cost_minor FROM stock_batch_consumption "
                       "WHERE ref_type = ? AND ref_id = ? AND batch_id IS NOT NULL AND qty > 0 ORDER BY id"),
        {refType, refId});
    QList<qint64> products;
    for (const QVariantMap& row : consumed) {
        const QVariant batchId = row.value(QStringLiteral("batch_id"));
        const QVariant productId = row.value(QStringLiteral("product_id"));
        const double quantity = row.value(QStringLiteral("qty")).toDouble();
        db.run(QStringLiteral("UPDATE stock_batches SET qty_left = qty_left + ? WHERE id = ?"),
               {quantity, batchId});
        db.run(QStringLiteral(
                   "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, "
                   "cost_minor, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {batchId, productId, refType + QStringLiteral("_cancel"), refId, -quantity,
                row.value(QStringLiteral("cost_minor")), now});
        if (!productId.isNull() && !products.contains(productId.toLongLong()))
            products.append(productId.toLongLong());
    }
    for (const qint64 productId : std::as_const(products))
        _refreshAverage(productId);
}

bool CostingService::withdrawReceived(qint64 documentId)
{
    db::Connection& db = m_database();
    const QList<QVariantMap> batches = db.select(
        QStringLiteral(
            "SELECT id, product_id, qty, qty_left, cost_minor FROM stock_batches WHERE document_id = ? "
            "ORDER BY id"),
        {documentId});
    // Checked for every batch before any is touched.
    for (const QVariantMap& batch : batches) {
        if (batch.value(QStringLiteral("qty_left")).toDouble() <
            batch.value(QStringLiteral("qty")).toDouble() - kQuantityEpsilon)
            return false;
    }
    const QString now = Period::formatForSql(m_clock->now());
    QList<qint64> products;
    for (const QVariantMap& batch : batches) {
        const QVariant batchId = batch.value(QStringLiteral("id"));
        const QVariant productId = batch.value(QStringLiteral("product_id"));
        const double quantity = batch.value(QStringLiteral("qty")).toDouble();
        // What is left after taking the batch out is rounding noise at most.
        db.run(QStringLiteral("UPDATE stock_batches SET qty_left = 0 WHERE id = ?"), {batchId});
        db.run(QStringLiteral(
                   "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, "
                   "cost_minor, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {batchId, productId, QStringLiteral("document_cancel"), documentId, quantity,
                batch.value(QStringLiteral("cost_minor")), now});
        if (!productId.isNull() && !products.contains(productId.toLongLong()))
            products.append(productId.toLongLong());
    }
    for (const qint64 productId : std::as_const(products))
        _refreshAverage(productId);
    return true;
}

Money CostingService::averageCost(qint64 productId) const
{
    db::Connection& db = m_database();
    const QList<QVariantMap> sums =
        db.select(QStringLiteral("SELECT COALESCE(SUM(qty_left), 0) AS quantity, "
                                 "COALESCE(SUM(qty_left * cost_minor), 0) AS value "
                                 "FROM stock_batches WHERE product_id = ? AND qty_left > 0"),
                  {productId});
    const double quantity = sums.value(0).value(QStringLiteral("quantity")).toDouble();
    if (quantity > kQuantityEpsilon) {
        const double value = sums.value(0).value(QStringLiteral("value")).toDouble();
        return Money::fromMinor(roundToInt(value / quantity, Rounding::halfUp));
    }

    // Nothing open: the last known average survives, and a product never received falls back to its cost.
    const QList<QVariantMap> product = db.select(
        QStringLiteral("SELECT avg_cost_minor, cost_minor FROM products WHERE id = ?"), {productId});
    if (product.isEmpty())
        return Money::zero();
    const Money cached = models::readMoney(product.first(), QStringLiteral("avg_cost"));
    return cached != Money::zero() ? cached : models::readMoney(product.first(), QStringLiteral("cost"));
}

void CostingService::_refreshAverage(qint64 productId)
{
    const Money average = averageCost(productId);
    m_database().run(QStringLiteral("UPDATE products SET avg_cost_minor = ? WHERE id = ?"),
                     {average.minor(), productId});
}

std::optional<Money> StockHolding::averageMoney() const
{
    if (!(quantity > kQuantityEpsilon))
        return std::nullopt;
    return Money::fromMinor(roundToInt(exactMinor / quantity, Rounding::halfUp));
}

void CostingService::_eachBatchAt(const std::optional<QDateTime>& moment,
                                  const std::function<void(qint64, Money, double)>& visit) const
{
    db::Connection& db = m_database();
    // Nothing is received or consumed later than now, so past now the batches as they are answer at once.
    // A moment of exactly now still leaves out what arrived in this very second.
    const bool current = !moment || *moment > m_clock->now();
    db::Statement statement = db.prepare(
        current ? QStringLiteral("SELECT b.product_id, b.cost_minor, b.qty_left FROM stock_batches b "
                                 "JOIN products p ON p.id = b.product_id "
                                 "WHERE b.qty_left > 0 AND p.archived = 0")
                // Back from today: what left each batch at or after the moment returns to it.
                : QStringLiteral("SELECT b.product_id, b.cost_minor, b.qty_left + COALESCE(c.back, 0) "
                                 "FROM stock_batches b JOIN products p ON p.id = b.product_id "
                                 "LEFT JOIN (SELECT batch_id, SUM(qty) AS back FROM stock_batch_consumption "
                                 "WHERE created_at >= ?1 GROUP BY batch_id) c ON c.batch_id = b.id "
                                 "WHERE b.received_at < ?1 AND p.archived = 0"));
    if (!current)
        statement.bind(1, Period::formatForSql(*moment));
    while (statement.step()) {
        const double left = statement.columnDouble(2);
        if (left > kQuantityEpsilon)
            visit(statement.columnInt64(0), Money::fromMinor(statement.columnInt64(1)), left);
    }
}

QHash<qint64, StockHolding> CostingService::holdings(const std::optional<QDateTime>& moment) const
{
    QHash<qint64, StockHolding> held;
    _eachBatchAt(moment, [&held](qint64 productId, Money cost, double left) {
        StockHolding& holding = held[productId];
        holding.quantity += left;
        holding.exactMinor += static_cast<double>(cost.minor()) * left;
        holding.valueMoney = holding.valueMoney + cost.multiply(left);
    });
    return held;
}

Money CostingService::stockValue(const std::optional<QDateTime>& moment) const
{
    // The holdings' values added up, without building them: the summary asks for this on every load.
    Money total;
    _eachBatchAt(moment, [&total](qint64, Money cost, double left) { total = total + cost.multiply(left); });
    return total;
}

QList<Batch> CostingService::batchesOf(qint64 productId) const
{
    return _batches(
        batchSelect + QStringLiteral("WHERE b.product_id = ? ORDER BY b.received_at, b.id"),
        {productId});
}

QList<Batch> CostingService::expiring() const
{
    const QString bound = Period::formatForSql(m_clock->now().addDays(kExpiryWindowDays));
    return _batches(
        batchSelect + QStringLiteral("WHERE b.qty_left > 0 AND b.expires_at IS NOT NULL AND b.expires_at <= ? "
                                     "ORDER BY b.expires_at"),
        {bound});
}

QList<Batch> CostingService::_batches(const QString& sql, const QVariantList& params) const
{
    const QDateTime now = m_clock->now();
    QList<Batch> batches;
    for (const QVariantMap& row : m_database().select(sql, params))
        batches.append(Batch::fromMap(row, now));
    return batches;
}

} // namespace vildo
