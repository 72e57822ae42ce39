// Stock against its journal: the check, the reasoned reconciliation, migration-found problems, stock count
// differences, quantities per warehouse and the turnover statement.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/period.h"
#include "core/quantity.h"
#include "data/db/records.h"
#include "data/repositories/record_columns.h"

#include <cmath>

namespace vildo {

namespace {

// The journal of each product as one figure; the sum of its movements in every warehouse.
const QString productJournalSql = QStringLiteral(
    "SELECT p.id, p.name, p.unit, p.stock, "
    "COALESCE((SELECT SUM(m.qty) FROM stock_movements m WHERE m.product_id = p.id), 0) AS journal "
    "FROM products p");

QList<StockDiscrepancy> differencesIn(db::Connection& connection)
{
    QList<StockDiscrepancy> differences;
    for (const StockDiscrepancy& product : db::selectRecords<StockDiscrepancy>(
             connection, productJournalSql + QStringLiteral(" ORDER BY p.name COLLATE CASEFOLD, p.id"))) {
        if (product.hasDifference())
            differences.append(product);
    }
    return differences;
}

} // namespace

QList<StockDiscrepancy> VildoRepository::checkStockIntegrity()
{
    return differencesIn(_db());
}

QList<StockDiscrepancy> VildoRepository::checkStockIntegrityInFile(const QString& databasePath)
{
    // A connection of its own: the program's connection belongs to the window's thread.
    db::Connection file(databasePath, db::Connection::Mode::ReadOnly);
    file.execute(QStringLiteral("PRAGMA busy_timeout = 5000"));
    return differencesIn(file);
}

void VildoRepository::reconcileStock(qint64 productId, const QString& reason)
{
    _requirePermission(Permission::stockDocuments);
    const QString trimmedReason = reason.trimmed();
    if (trimmedReason.isEmpty())
        throw UserError(QStringLiteral("Укажите причину исправления"));
    m_databaseService.transaction([&] {
        // This product alone: reconciling one line must not cost a check of the whole catalogue.
        const auto product = db::selectRecord<StockDiscrepancy>(
            _db(), productJournalSql + QStringLiteral(" WHERE p.id = ?"), {productId});
        if (!product || !product->hasDifference())
            throw UserError(QStringLiteral("Расхождения по товару нет"));
        // The journal follows the balance; stock and batches stay as they are.
        _recordMovement(productId, MovementType::adjust, QStringLiteral("Сверка остатка: ") + trimmedReason,
                        QStringLiteral("reconcile"), std::nullopt, product->stock - product->journal);
        m_auditService.record(AuditAction::stockReconciled, QStringLiteral("product"),
                              {.entityId = productId,
                               .oldValue = QStringLiteral("журнал ") + quantities::bookText(product->journal),
                               .newValue = QStringLiteral("остаток ") + quantities::bookText(product->stock),
                               .reason = trimmedReason});
    });
}

QList<IntegrityIssue> VildoRepository::integrityIssues()
{
    const QDateTime now = m_clock->now();
    return db::selectRecords<IntegrityIssue>(
        _db(),
        QStringLiteral("SELECT ") + columns::integrityIssue +
            QStringLiteral(" FROM integrity_issues WHERE resolved_at IS NULL ORDER BY id DESC"),
        {}, [&now](const QVariantMap& row) { return IntegrityIssue::fromMap(row, now); });
}

void VildoRepository::resolveIntegrityIssue(qint64 id)
{
    _requirePermission(Permission::stockDocuments);
    m_databaseService.transaction([&] {
        // Only an open issue: a second click must not move the time it was resolved, nor audit it twice.
        _db().run(QStringLiteral(
                      "UPDATE integrity_issues SET resolved_at = ? WHERE id = ? AND resolved_at IS NULL"),
                  {_nowStamp(), id});
        if (_db().changes() == 0)
            return;
        m_auditService.record(AuditAction::stockReconciled, QStringLiteral("integrity_issue"),
                              {.entityId = id, .newValue = QStringLiteral("отмечено как разобранное")});
    });
}

QList<StockDiscrepancyLine> VildoRepository::inventoryDifferences(qint64 documentId)
{
    // What the count's posting moved (and a cancellation moved back) is the difference from the books.
    const QList<StockDiscrepancyLine> lines = db::selectRecords<StockDiscrepancyLine>(
        _db(),
        QStringLiteral(
            "SELECT di.name, di.qty, di.price_minor, COALESCE(p.unit, 'шт') AS unit, "
            "COALESCE((SELECT SUM(m.qty) FROM stock_movements m WHERE m.product_id = di.product_id "
            "AND m.ref_type = 'document' AND m.ref_id = di.document_id), 0) AS adjustment "
            "FROM document_items di LEFT JOIN products p ON p.id = di.product_id "
            "WHERE di.document_id = ? ORDER BY di.id"),
        {documentId}, [](const QVariantMap& row) {
            const double counted = models::readNumber(row.value(QStringLiteral("qty")));
            return StockDiscrepancyLine{
                .name = models::readText(row, QStringLiteral("name")),
                .unit = models::readText(row, QStringLiteral("unit")),
                .expected = counted - models::readNumber(row.value(QStringLiteral("adjustment"))),
                .counted = counted,
                .priceMoney = models::readMoney(row, QStringLiteral("price"))};
        });
    QList<StockDiscrepancyLine> differences;
    for (const StockDiscrepancyLine& line : lines) {
        if (!quantities::equal(line.counted, line.expected))
            differences.append(line);
    }
    return differences;
}

QList<WarehouseStock> VildoRepository::stockByWarehouse(qint64 productId)
{
    // From the journal alone: a movement without a warehouse counts nowhere.
    const QList<WarehouseStock> all = db::selectRecords<WarehouseStock>(
        _db(),
        QStringLiteral("SELECT w.id, w.name, COALESCE(SUM(m.qty), 0) AS quantity FROM warehouses w "
                       "LEFT JOIN stock_movements m ON m.warehouse_id = w.id AND m.product_id = ? "
                       "WHERE w.archived = 0 GROUP BY w.id "
                       "ORDER BY w.is_default DESC, w.name COLLATE CASEFOLD, w.id"),
        {productId}, [](const QVariantMap& row) {
            return WarehouseStock{.id = models::readId(row),
                                  .name = models::readText(row, QStringLiteral("name")),
                                  .quantity = models::readNumber(row.value(QStringLiteral("quantity")))};
        });
    QList<WarehouseStock> held;
    for (const WarehouseStock& warehouse : all) {
        if (!quantities::isZero(warehouse.quantity))
            held.append(warehouse);
    }
    return held;
}

QList<TurnoverRow> VildoRepository::turnoverReport(const std::optional<QDateTime>& from,
                                                   const std::optional<QDateTime>& to)
{
    const Period period = Period::range(from, to.value_or(m_clock->now()));
    // Every movement counts, reversals and reconciliations too. ?1 is the start, ?2 the end.
    QList<TurnoverRow> rows = db::selectRecords<TurnoverRow>(
        _db(),
        QStringLiteral("SELECT p.id, p.name, p.unit, p.avg_cost_minor, "
                       "COALESCE(SUM(CASE WHEN m.created_at < ?1 THEN m.qty END), 0) AS opening, "
                       "COALESCE(SUM(CASE WHEN m.created_at >= ?1 AND m.created_at < ?2 AND m.qty > 0 THEN "
                       "m.qty END), 0) "
                       "AS incoming, "
                       "-COALESCE(SUM(CASE WHEN m.created_at >= ?1 AND m.created_at < ?2 AND m.qty < 0 THEN "
                       "m.qty END), 0) "
                       "AS outgoing "
                       "FROM products p LEFT JOIN stock_movements m ON m.product_id = p.id "
                       "WHERE p.archived = 0 GROUP BY p.id ORDER BY p.name COLLATE CASEFOLD, p.id"),
        {period.sqlStart(), period.sqlEnd()});
    // Each end is valued by the batches as they stood then, so a later receipt at another cost leaves a
    // past period's figures alone, and one period's end is the next one's start. Without a start there is
    // nothing before it.
    const QHash<qint64, StockHolding> opening =
        from ? m_costingService.holdings(period.start()) : QHash<qint64, StockHolding>();
    const QHash<qint64, StockHolding> closing = m_costingService.holdings(period.end());
    for (TurnoverRow& row : rows) {
        row.openingValue = opening.value(row.id).valueMoney;
        const StockHolding held = closing.value(row.id);
        row.closingValue = held.valueMoney;
        row.avgCostMoney = held.averageMoney().value_or(row.avgCostMoney);
    }
    return rows;
}

} // namespace vildo
