// Goods sold in a period traced to the supplier's receipts they were bought with, and what their suppliers
// had paid, read for the "income minus expenses" figures. The reckoning is domain/tax/expense_recognition.
#include "data/repositories/tax_books.h"

#include "data/db/sqlite.h"
#include "domain/models/checked_reads.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace vildo {

namespace {

using namespace models;

const QString consumptionColumns =
    QStringLiteral("c.qty, c.cost_minor, c.batch_id, b.product_id AS batch_product_id, b.document_id, "
                   "b.batch_number, b.received_at, d.id AS receipt_id, d.supplier_id");
const QString consumptionJoins = QStringLiteral(
    " LEFT JOIN stock_batches b ON b.id = c.batch_id LEFT JOIN documents d ON d.id = b.document_id AND "
    "d.type = 'receipt' AND d.status = 'posted' AND d.supplier_id IS NOT NULL");
const QString customerReturnBatch = QStringLiteral("Возврат покупателя");
// Goods returned, sold again and returned again are traced this far back; beyond it they count as goods
// without a receipt.
constexpr int traceDepth = 4;

// Follows goods to the receipts they were bought with. A customer's return puts goods back as a batch without
// a document; that batch is traced to the sale the goods came back from, so reselling them recognises their
// receipt again.
class GoodsTracer
{
public:
    explicit GoodsTracer(db::Connection& db) : m_db(db) {}

    const QHash<qint64, qint64>& supplierOf() const { return m_supplierOf; }

    // One consumption row (consumptionColumns) added by origin.
    void add(CostByReceipt& into, const QVariantMap& map, int depth = 0)
    {
        const CheckedRow row(map);
        const Money cost =
            requiredMoney(row, QStringLiteral("cost")).multiply(requiredNumber(row, QStringLiteral("qty")));
        if (const auto receipt = requiredIntegerOrNull(row, QStringLiteral("receipt_id"))) {
            m_supplierOf.insert(*receipt, requiredId(row, QStringLiteral("supplier_id")));
            into[*receipt] = into.value(*receipt) + cost;
            return;
        }
        const auto batch = requiredIntegerOrNull(row, QStringLiteral("batch_id"));
        const auto product = requiredIntegerOrNull(row, QStringLiteral("batch_product_id"));
        if (batch && product && depth < traceDepth &&
            requiredIntegerOrNull(row, QStringLiteral("document_id")) == std::nullopt &&
            requiredText(row, QStringLiteral("batch_number")) == customerReturnBatch) {
            addCosts(into,
                     costScaledTo(_returnBatchOrigin(*batch, *product,
                                                     row.required(QStringLiteral("received_at")), depth + 1),
                                  cost));
            return;
        }
        into[noReceipt] = into.value(noReceipt) + cost;
    }

    // What `quantity` of a product brought back from a sale takes back: its share of that sale's goods.
    CostByReceipt returned(qint64 saleId, qint64 productId, double quantity, int depth)
    {
        const double sold = readNumber(
            m_db.scalar(QStringLiteral("SELECT COALESCE(SUM(qty), 0) FROM sale_items WHERE sale_id = ? AND "
                                       "product_id = ?"),
                        {saleId, productId}));
        CostByReceipt goods;
        for (const QVariantMap& row : m_db.select(
                 QStringLiteral("SELECT ") + consumptionColumns +
                     QStringLiteral(" FROM stock_batch_consumption c") + consumptionJoins +
                     QStringLiteral(" WHERE c.ref_type = 'sale' AND c.ref_id = ? AND c.product_id = ?"),
                 {saleId, productId}))
            add(goods, row, depth);
        if (goods.isEmpty() || !(sold > 0))
            return {};
        const Money total = Money::sum(goods.values());
        return costScaledTo(goods, total.multiply(std::min(quantity / sold, 1.0)));
    }

private:
    CostByReceipt _returnBatchOrigin(qint64 batchId, qint64 productId, const QVariant& receivedAt, int depth)
    {
        if (const auto found = m_batchOrigins.constFind(batchId); found != m_batchOrigins.cend())
            return *found;
        CostByReceipt origin;
        // The return and its batch are written in one transaction, the batch a moment after the return.
        // "+r.sale_id" keeps the planner on the returns' time index instead of walking them all by sale.
        if (const std::optional<QDateTime> at = Period::parseSql(receivedAt)) {
            for (const QVariantMap& map :
                 m_db.select(QStringLiteral("SELECT r.sale_id, SUM(ri.qty) AS qty FROM sale_returns r "
                                            "CROSS JOIN sale_return_items ri ON ri.return_id = r.id WHERE "
                                            "r.created_at >= ? AND r.created_at <= ? AND ri.product_id = ? "
                                            "GROUP BY +r.sale_id"),
                             {Period::formatForSql(at->addSecs(-5)), Period::formatForSql(*at), productId})) {
                const CheckedRow row(map);
                addCosts(origin, returned(requiredId(row, QStringLiteral("sale_id")), productId,
                                          requiredNumber(row, QStringLiteral("qty")), depth));
            }
        }
        m_batchOrigins.insert(batchId, origin);
        return origin;
    }

    db::Connection& m_db;
    QHash<qint64, qint64> m_supplierOf;
    QHash<qint64, CostByReceipt> m_batchOrigins;
};

} // namespace

struct TaxBooks::SoldGoods
{
    CostByReceipt byReceipt; // net cost by supplier's receipt
    Money withoutDocument{};
    QHash<qint64, qint64> supplierOf; // receipt → supplier
};

TaxBooks::SoldGoods TaxBooks::_soldGoods(const QString& from, const QString& to)
{
    GoodsTracer tracer(m_db);
    CostByReceipt goods;
    // Through the sales of the range (indexed by time); CROSS JOIN keeps them the outer loop, so the planner
    // never walks every consumption ever made.
    for (const QVariantMap& row :
         m_db.select(QStringLiteral("SELECT ") + consumptionColumns +
                         QStringLiteral(" FROM sales s CROSS JOIN stock_batch_consumption c "
                                        "ON c.ref_type = 'sale' AND c.ref_id = s.id") +
                         consumptionJoins + QStringLiteral(" WHERE s.created_at >= ? AND s.created_at < ?"),
                     {from, to}))
        tracer.add(goods, row);
    // Goods brought back take their cost back in the period of the return.
    for (const QVariantMap& map :
         m_db.select(QStringLiteral(
                         "SELECT r.sale_id, ri.product_id, SUM(ri.qty) AS qty FROM sale_returns r "
                         "CROSS JOIN sale_return_items ri ON ri.return_id = r.id WHERE r.created_at >= ? AND "
                         "r.created_at < ? AND ri.product_id IS NOT NULL GROUP BY r.sale_id, ri.product_id"),
                     {from, to})) {
        const CheckedRow row(map);
        const CostByReceipt back = tracer.returned(requiredId(row, QStringLiteral("sale_id")),
                                                   requiredId(row, QStringLiteral("product_id")),
                                                   requiredNumber(row, QStringLiteral("qty")), 0);
        for (auto it = back.cbegin(); it != back.cend(); ++it)
            goods[it.key()] = goods.value(it.key()) - it.value();
    }
    SoldGoods sold;
    sold.withoutDocument = goods.take(noReceipt);
    sold.byReceipt = goods;
    sold.supplierOf = tracer.supplierOf();
    return sold;
}

GoodsRecognition TaxBooks::goodsRecognition(const Period& period)
{
    const QString start = period.sqlStart();
    const QString end = period.sqlEnd();
    const SoldGoods inPeriod = _soldGoods(start, end);

    // Paid amounts can change only for the suppliers of the goods sold and for those paid, refunded or
    // delivering in the period. Suppliers are the outer loop, so each one's own index gives the range.
    QSet<qint64> suppliers;
    for (const qint64 supplier : inPeriod.supplierOf)
        suppliers.insert(supplier);
    for (const QVariantMap& row :
         m_db.select(QStringLiteral("SELECT p.supplier_id FROM suppliers s CROSS JOIN supplier_payments p "
                                    "ON p.supplier_id = s.id WHERE p.paid_at >= ? AND p.paid_at < ? "
                                    "UNION SELECT d.supplier_id FROM suppliers s CROSS JOIN documents d "
                                    "ON d.supplier_id = s.id WHERE d.created_at >= ? AND d.created_at < ? "
                                    "AND d.type = 'receipt' AND d.status = 'posted'"),
                     {start, end, start, end}))
        suppliers.insert(requiredId(CheckedRow(row), QStringLiteral("supplier_id")));

    QHash<qint64, ReceiptPayments> receipts;
    for (const qint64 supplier : std::as_const(suppliers)) {
        QList<SupplierPaymentEntry> payments;
        for (const QVariantMap& map :
             m_db.select(QStringLiteral("SELECT kind, amount_minor, paid_at FROM supplier_payments "
                                        "WHERE supplier_id = ? AND paid_at < ?"),
                         {supplier, end})) {
            const CheckedRow row(map);
            payments.append({requiredText(row, QStringLiteral("kind")),
                             requiredMoney(row, QStringLiteral("amount")),
                             requiredText(row, QStringLiteral("paid_at"))});
        }
        QList<SupplierReceiptEntry> supplierReceipts;
        for (const QVariantMap& map : m_db.select(
                 QStringLiteral("SELECT id, total_minor, created_at FROM documents WHERE supplier_id = ? AND "
                                "type = 'receipt' AND status = 'posted' "
                                "ORDER BY COALESCE(document_date, created_at), id"),
                 {supplier})) {
            const CheckedRow row(map);
            supplierReceipts.append({requiredId(row), requiredMoney(row, QStringLiteral("total")),
                                     requiredText(row, QStringLiteral("created_at"))});
        }
        addReceiptPayments(receipts, supplier, payments, supplierReceipts, start, end);
    }

    // Goods sold before the period through receipts paid (or unpaid) in it are found through the sales since
    // the oldest such receipt arrived, not through all history.
    const ChangedReceipts changed = receiptsChangedIn(receipts, start);
    SoldGoods before;
    if (!changed.ids.isEmpty())
        before = _soldGoods(changed.oldestCreatedAt, start);
    return recogniseGoodsOf(receipts, changed, before.byReceipt, inPeriod.byReceipt,
                            inPeriod.withoutDocument);
}

} // namespace vildo
