/*
 * Keeps the stock batches' books in SQL. Receipts insert stock_batches rows, while issues and
 * cancellations move qty_left and append stock_batch_consumption rows. After each change
 * _refreshAverage writes the new average to products.avg_cost_minor. Valuation reads the open
 * batches directly, or rewinds them to a past moment by adding back what was consumed since.
 * Pricing and quantity rules come from the costing functions. Every call takes the connection the
 * accessor returns at that moment and stamps rows with the injected clock.
 */
#include "data/repositories/batch_books.h"

#include "core/checked_row.h"
#include "core/period.h"
#include "core/quantity.h"
#include "data/db/records.h"
#include "data/db/sqlite.h"
#include "data/repositories/settings_store.h"

#include <QVariant>

#include <algorithm>
#include <utility>

namespace vildo {

namespace {

// The columns Batch::fromMap reads, with the supplier's name beside each batch.
const QString batchSelect =
    QStringLiteral("SELECT b.id, b.received_at, b.cost_minor, b.qty, b.qty_left, b.expires_at, "
                   "b.batch_number, COALESCE(s.name, '') AS supplier_name, COALESCE(p.unit, '') AS unit, "
                   "COALESCE(p.name, b.product_name) AS product_name "
                   "FROM stock_batches b LEFT JOIN suppliers s ON s.id = b.supplier_id "
                   "LEFT JOIN products p ON p.id = b.product_id ");

Money moneyOf(const CheckedRow& row, const QString& column)
{
    return Money::fromSql(row.required(column));
}

// Collects each product id once and skips NULL ones. This way a product whose several batches
// changed has its average refreshed only once, after all of them.
void addProduct(QList<qint64>& products, const QVariant& productId)
{
    if (!productId.isNull() && productId.isValid() && !products.contains(productId.toLongLong()))
        products.append(productId.toLongLong());
}

} // namespace

// A null clock is replaced by a fresh AppClock, so m_clock is never null when rows are stamped
// below.
BatchBooks::BatchBooks(std::function<db::Connection&()> database, std::shared_ptr<const AppClock> clock)
    : m_database(std::move(database)), m_clock(clock ? std::move(clock) : std::make_shared<AppClock>())
{
}

CostingMethod BatchBooks::method() const
{
    return SettingsStore(m_database).costingMethod();
}

qint64 BatchBooks::receive(Money cost, qint64 productId, double quantity, const QString& batchNumber,
                           std::optional<qint64> documentId, std::optional<qint64> supplierId)
{
    return receiveBatch(cost, productId, quantity, ReceivedBatch{.batchNumber = batchNumber}, documentId,
                        supplierId);
}

qint64 BatchBooks::receiveBatch(Money cost, qint64 productId, double quantity, const ReceivedBatch& details,
                                std::optional<qint64> documentId, std::optional<qint64> supplierId)
{
    // Refused before anything is written, so a bad quantity leaves no row behind.
    costing::checkReceivedQuantity(quantity);

    // An absent or invalid sell-by day is stored as NULL. That keeps the batch out of expiring(),
    // which requires expires_at IS NOT NULL.
    const QVariant expiresAt = details.expiresOn && details.expiresOn->isValid()
                                   ? QVariant(Period::formatForSql(details.expiresOn->startOfDay()))
                                   : QVariant();
    db::Connection& db = m_database();
    // qty and qty_left start equal because a new batch is full. An unstated VAT rate is stored as
    // 0.
    db.run(QStringLiteral("INSERT INTO stock_batches (product_id, document_id, supplier_id, cost_minor, qty, "
                          "qty_left, expires_at, batch_number, vat_rate, vat_minor, supplier_document, "
                          "received_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {productId, db::nullable(documentId), db::nullable(supplierId), cost.minor(), quantity, quantity,
            expiresAt, details.batchNumber, details.vatPercent.value_or(0), details.vat.minor(),
            details.supplierDocument, Period::formatForSql(m_clock->now())});
    // Read right after the insert, before _refreshAverage runs its own statements on the same
    // connection.
    const qint64 id = db.lastInsertId();
    _refreshAverage(productId);
    return id;
}

CostOfGoods BatchBooks::issue(qint64 productId, qint64 refId, const QString& refType, double quantity)
{
    // A quantity the costing rules treat as nothing costs zero. No batch is touched and no
    // consumption row is written.
    if (!costing::issuesAnything(quantity))
        return CostOfGoods::zero();

    // Read before anything is consumed: it prices a shortage and the whole issue under the average method.
    const Money average = averageCost(productId);
    db::Connection& db = m_database();
    // Oldest first by received_at. Receipts in the same second keep their insert order through id,
    // matching the order expiredOldestOpen reports.
    const QList<OpenBatch> open = db::selectRecords<OpenBatch>(
        db,
        QStringLiteral("SELECT id, cost_minor, qty_left FROM stock_batches "
                       "WHERE product_id = ? AND qty_left > 0 ORDER BY received_at, id"),
        {productId}, [](const QVariantMap& map) {
            const CheckedRow row(map);
            return OpenBatch{row.required(QStringLiteral("id")).toLongLong(),
                             moneyOf(row, QStringLiteral("cost_minor")),
                             row.required(QStringLiteral("qty_left")).toDouble()};
        });

    // Only the plan's takes touch batches. A shortage beyond the open batches is priced inside
    // plan.cost but has no batch row to reduce.
    const IssuePlan plan = costing::planIssue(open, quantity, average, method());
    for (const BatchTake& take : plan.takes) {
        db.run(QStringLiteral("UPDATE stock_batches SET qty_left = qty_left - ? WHERE id = ?"),
               {take.quantity, take.batchId});
        // Each take is logged with its batch, quantity and cost. returnConsumption later puts back
        // exactly these quantities into these batches.
        _consume(take.batchId, productId, refType, refId, take.quantity, take.costMoney.minor());
    }
    _refreshAverage(productId);
    return plan.cost;
}

void BatchBooks::receiveReturn(qint64 productId, Money cost, double quantity)
{
    if (!costing::returnsAnything(quantity))
        return;

    // A customer return is a batch with no document or supplier. withdrawReceived, which selects
    // by document_id, therefore never takes it back out.
    m_database().run(QStringLiteral("INSERT INTO stock_batches (product_id, cost_minor, qty, qty_left, "
                                    "batch_number, received_at) VALUES (?, ?, ?, ?, ?, ?)"),
                     {productId, cost.minor(), quantity, quantity, QStringLiteral("Возврат покупателя"),
                      Period::formatForSql(m_clock->now())});
    _refreshAverage(productId);
}

void BatchBooks::returnConsumption(const QString& refType, qint64 refId)
{
    db::Connection& db = m_database();
    // Rows without a batch or with a non-positive quantity are skipped. Ordering by id replays the
    // rest in the order they were consumed.
    const QList<QVariantMap> consumed = db.select(
        QStringLiteral("SELECT batch_id, product_id, qty, cost_minor FROM stock_batch_consumption "
                       "WHERE ref_type = ? AND ref_id = ? AND batch_id IS NOT NULL AND qty > 0 ORDER BY id"),
        {refType, refId});
    QList<qint64> products;
    for (const QVariantMap& map : consumed) {
        const CheckedRow row(map);
        const qint64 batchId = row.required(QStringLiteral("batch_id")).toLongLong();
        const QVariant productId = row.required(QStringLiteral("product_id"));
        const double quantity = row.required(QStringLiteral("qty")).toDouble();
        db.run(QStringLiteral("UPDATE stock_batches SET qty_left = qty_left + ? WHERE id = ?"),
               {quantity, batchId});
        // The reverse row carries the negative quantity and the original cost. A take of 3
        // followed by its cancel sums to 0 for that batch, matching its restored qty_left.
        _consume(batchId, productId, refType + QStringLiteral("_cancel"), refId, -quantity,
                 row.required(QStringLiteral("cost_minor")));
        addProduct(products, productId);
    }
    // Averages are refreshed only after every batch is back, so each product's average sees all of
    // its returns at once.
    for (const qint64 productId : std::as_const(products))
        _refreshAverage(productId);
}

bool BatchBooks::withdrawReceived(qint64 documentId)
{
    db::Connection& db = m_database();
    const QList<QVariantMap> batches = db.select(
        QStringLiteral(
            "SELECT id, product_id, qty, qty_left, cost_minor FROM stock_batches WHERE document_id = ? "
            "ORDER BY id"),
        {documentId});
    // Checked for every batch before any is touched.
    for (const QVariantMap& map : batches) {
        const CheckedRow row(map);
        // The first batch that is no longer whole stops the call before any UPDATE, so the
        // document's batches are withdrawn together or not at all.
        if (!costing::isWhole(row.required(QStringLiteral("qty")).toDouble(),
                              row.required(QStringLiteral("qty_left")).toDouble()))
            return false;
    }
    QList<qint64> products;
    for (const QVariantMap& map : batches) {
        const CheckedRow row(map);
        const qint64 batchId = row.required(QStringLiteral("id")).toLongLong();
        const QVariant productId = row.required(QStringLiteral("product_id"));
        // What is left after taking the batch out is rounding noise at most.
        db.run(QStringLiteral("UPDATE stock_batches SET qty_left = 0 WHERE id = ?"), {batchId});
        // Logged with the full received qty, so the batch's consumption rows add up to qty and
        // agree with its qty_left of 0.
        _consume(batchId, productId, QStringLiteral("document_cancel"), documentId,
                 row.required(QStringLiteral("qty")).toDouble(), row.required(QStringLiteral("cost_minor")));
        addProduct(products, productId);
    }
    for (const qint64 productId : std::as_const(products))
        _refreshAverage(productId);
    // Also true when the document received no batches at all.
    return true;
}

Money BatchBooks::averageCost(qint64 productId) const
{
    db::Connection& db = m_database();
    // The second sum is the quantity-weighted cost. For example, 10 left at 100 and 10 left at 200
    // give sums of 20 and 3000. With no open batch, COALESCE yields 0 and 0.
    db::Statement sums =
        db.prepare(QStringLiteral("SELECT COALESCE(SUM(qty_left), 0), "
                                  "COALESCE(SUM(qty_left * cost_minor), 0) "
                                  "FROM stock_batches WHERE product_id = ? AND qty_left > 0"));
    sums.bind(1, productId);
    sums.step();
    const std::optional<Money> open = costing::averageOf(sums.columnDouble(0), sums.columnDouble(1));
    sums.reset();
    // Whether the sums give an average is left to averageOf. Without one, the product row decides.
    if (open)
        return *open;

    const QList<QVariantMap> product = db.select(
        QStringLiteral("SELECT avg_cost_minor, cost_minor FROM products WHERE id = ?"), {productId});
    // A product with no row costs zero.
    if (product.isEmpty())
        return Money::zero();
    const CheckedRow row(product.first());
    return costing::fallbackAverage(moneyOf(row, QStringLiteral("avg_cost_minor")),
                                    moneyOf(row, QStringLiteral("cost_minor")));
}

void BatchBooks::_refreshAverage(qint64 productId)
{
    const Money average = averageCost(productId);
    // Stored as a cache that averageCost falls back on once no batch is open.
    m_database().run(QStringLiteral("UPDATE products SET avg_cost_minor = ? WHERE id = ?"),
                     {average.minor(), productId});
}

void BatchBooks::_consume(qint64 batchId, const QVariant& productId, const QString& refType, qint64 refId,
                          double quantity, const QVariant& costMinor)
{
    // created_at uses the same clock that _eachBatchAt compares a past moment against.
    m_database().run(
        QStringLiteral("INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, "
                       "ref_id, qty, cost_minor, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {batchId, productId, refType, refId, quantity, costMinor, Period::formatForSql(m_clock->now())});
}

void BatchBooks::_eachBatchAt(const std::optional<QDateTime>& moment,
                              const std::function<void(qint64, Money, double)>& visit) const
{
    db::Connection& db = m_database();
    // Nothing is received or consumed later than now, so past now the batches as they are answer at once.
    // A moment of exactly now still leaves out what arrived in this very second.
    const bool current = !moment || *moment > m_clock->now();
    // Past moment example: a batch of 100 with 30 sold after the moment has qty_left 70 and counts
    // 70 + 30 = 100. A later _cancel row holds a negative qty and takes its amount back out.
    // Batches received at or after the moment are excluded.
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
    // ?1 is bound once and serves both the consumption cut-off and the receipt bound.
    if (!current)
        statement.bind(1, Period::formatForSql(*moment));
    while (statement.step()) {
        const double left = statement.columnDouble(2);
        // The past query has no quantity filter, so batches that held nothing at the moment are
        // dropped here.
        if (quantities::exceeds(left, 0))
            visit(statement.columnInt64(0), Money::fromMinor(statement.columnInt64(1)), left);
    }
}

QHash<qint64, StockHolding> BatchBooks::holdings(const std::optional<QDateTime>& moment) const
{
    QHash<qint64, StockHolding> held;
    _eachBatchAt(moment,
                 [&held](qint64 productId, Money cost, double left) { held[productId].add(cost, left); });
    return held;
}

Money BatchBooks::stockValue(const std::optional<QDateTime>& moment) const
{
    // The holdings' values added up, without building them: the summary asks for this on every load.
    Money total;
    // Each batch adds its unit cost times the quantity it held.
    _eachBatchAt(moment, [&total](qint64, Money cost, double left) { total = total + cost.multiply(left); });
    return total;
}

QList<Batch> BatchBooks::batchesOf(qint64 productId) const
{
    return _batches(batchSelect + QStringLiteral("WHERE b.product_id = ? ORDER BY b.received_at, b.id"),
                    {productId});
}

QList<Batch> BatchBooks::expiring(int days) const
{
    // Sellable through the last day: everything whose last day comes before the local midnight that ends
    // the window.
    const QDate today = m_clock->now().toLocalTime().date();
    // With days = 0 and today the 5th, the bound is the local start of the 6th, so a batch whose
    // last day is the 5th is listed. Negative days are clamped to 0.
    const QString bound = Period::formatForSql(today.addDays(std::max(0, days) + 1).startOfDay());
    return _batches(
        batchSelect + QStringLiteral("WHERE b.qty_left > 0 AND b.expires_at IS NOT NULL AND b.expires_at < ? "
                                     "AND b.product_id IS NOT NULL ORDER BY b.expires_at, b.id"),
        {bound});
}

std::optional<Batch> BatchBooks::expiredOldestOpen(qint64 productId) const
{
    // Uses the same order as issue, so this is the batch the next sale takes first.
    const QList<Batch> oldest = _batches(
        batchSelect + QStringLiteral("WHERE b.product_id = ? AND b.qty_left > 0 ORDER BY b.received_at, b.id "
                                     "LIMIT 1"),
        {productId});
    // Only that one batch is judged. A later expired batch behind an unexpired oldest one gives
    // nullopt.
    if (oldest.isEmpty() || !oldest.first().expired(m_clock->now()))
        return std::nullopt;
    return oldest.first();
}

QList<Batch> BatchBooks::_batches(const QString& sql, const QVariantList& params) const
{
    // Read once, so every row of a list is judged against the same instant.
    const QDateTime now = m_clock->now();
    return db::selectRecords<Batch>(m_database(), sql, params,
                                    [&now](const QVariantMap& row) { return Batch::fromMap(row, now); });
}

} // namespace vildo
