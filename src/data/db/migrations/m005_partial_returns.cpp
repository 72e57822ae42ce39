/*
 * Adds a returned_qty counter to sale_items, a sale_returns header table and a sale_return_items
 * line table with indexes as migration 5, then converts whole-receipt returns of the earlier
 * schema. For each sale with returned_at set and no return yet, it writes one header copying the
 * sale's totals, payment method, employee and shift, one item per sale line, and sets each line's
 * returned_qty to its full qty. A returned sale with two lines thus yields one sale_returns row,
 * two sale_return_items rows and two fully returned lines.
 */
#include "data/db/migrations/m005_partial_returns.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"

namespace vildo::db {

QString M005PartialReturns::name() const
{
    return QStringLiteral("partial_returns");
}

QString M005PartialReturns::fingerprint() const
{
    return fingerprintOf(QStringLiteral("m005:sale_returns+sale_return_items+returned_qty"));
}

void M005PartialReturns::up(Connection& db) const
{
    // Every existing line starts at 0 returned; only lines of converted returns are raised below.
    addColumnIfMissing(db, QStringLiteral("sale_items"), QStringLiteral("returned_qty"),
                       QStringLiteral("REAL NOT NULL DEFAULT 0"));
    // total is computed on read from total_minor, so 12345 kopecks reads as 123.45; RESTRICT
    // refuses to delete a sale that has returns.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS sale_returns ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "sale_id INTEGER NOT NULL REFERENCES sales(id) ON DELETE RESTRICT, "
                              "number TEXT NOT NULL DEFAULT '', "
                              "total_minor INTEGER NOT NULL DEFAULT 0, "
                              "cost_total_minor INTEGER NOT NULL DEFAULT 0, "
                              "payment_method TEXT NOT NULL DEFAULT 'cash', "
                              "reason TEXT NOT NULL DEFAULT '', "
                              "employee_id INTEGER REFERENCES employees(id) ON DELETE SET NULL, "
                              "shift_id INTEGER REFERENCES shifts(id) ON DELETE SET NULL, "
                              "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
                              "total REAL GENERATED ALWAYS AS (total_minor / 100.0) VIRTUAL)"));
    // Items go with their header through CASCADE; the CHECK rejects a qty of zero or below, so
    // copying a sale line with such a qty makes its insert fail.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS sale_return_items ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "return_id INTEGER NOT NULL REFERENCES sale_returns(id) ON DELETE CASCADE, "
                              "sale_item_id INTEGER REFERENCES sale_items(id) ON DELETE SET NULL, "
                              "product_id INTEGER REFERENCES products(id) ON DELETE SET NULL, "
                              "name TEXT NOT NULL, "
                              "qty REAL NOT NULL CHECK(qty > 0), "
                              "price_minor INTEGER NOT NULL DEFAULT 0, "
                              "cost_minor INTEGER NOT NULL DEFAULT 0)"));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sale_returns_sale ON sale_returns(sale_id)"));
    db.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sale_returns_created ON sale_returns(created_at)"));
    db.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_sale_return_items_return ON sale_return_items(return_id)"));

    // The earlier schema returned whole receipts and marked them only by returned_at; stock and cash
    // were moved back then, so only the return records are written here.
    const QList<QVariantMap> returnedSales = db.select(
        QStringLiteral("SELECT id, total_minor, cost_total_minor, payment_method, employee_id, shift_id, "
                       "returned_at FROM sales WHERE returned_at IS NOT NULL"));
    // Sales are handled one at a time so each new header's id can be attached to its own items.
    for (const QVariantMap& sale : returnedSales) {
        const QVariant saleId = sale.value(QStringLiteral("id"));
        // A valid scalar means this sale already has a return, so it is skipped and a rerun does
        // not write a second header or touch its lines again.
        if (db.scalar(QStringLiteral("SELECT 1 FROM sale_returns WHERE sale_id = ? LIMIT 1"), {saleId})
                .isValid())
            continue;
        db.run(QStringLiteral(
                   "INSERT INTO sale_returns (sale_id, total_minor, cost_total_minor, payment_method, "
                   "reason, employee_id, shift_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {saleId, sale.value(QStringLiteral("total_minor")),
                sale.value(QStringLiteral("cost_total_minor")), sale.value(QStringLiteral("payment_method")),
                QStringLiteral("Возврат чека целиком"), sale.value(QStringLiteral("employee_id")),
                sale.value(QStringLiteral("shift_id")), sale.value(QStringLiteral("returned_at"))});
        // Read right after the header insert, before any item insert replaces the last inserted
        // id.
        const qint64 returnId = db.lastInsertId();

        const QList<QVariantMap> lines = db.select(
            QStringLiteral("SELECT id, product_id, name, qty, price_minor, cost_minor FROM sale_items "
                           "WHERE sale_id = ?"),
            {saleId});
        for (const QVariantMap& line : lines) {
            db.run(QStringLiteral(
                       "INSERT INTO sale_return_items (return_id, sale_item_id, product_id, name, qty, "
                       "price_minor, cost_minor) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {returnId, line.value(QStringLiteral("id")), line.value(QStringLiteral("product_id")),
                    line.value(QStringLiteral("name")), line.value(QStringLiteral("qty")),
                    line.value(QStringLiteral("price_minor")), line.value(QStringLiteral("cost_minor"))});
            // The whole quantity counts as returned, since the earlier schema could only return
            // the full receipt.
            db.run(QStringLiteral("UPDATE sale_items SET returned_qty = qty WHERE id = ?"),
                   {line.value(QStringLiteral("id"))});
        }
    }
}

} // namespace vildo::db
