/*
 * Adds average cost, batch tracking and shelf life to products as migration 6, and creates
 * stock_batches for received lots and stock_batch_consumption for what is drawn from them, with
 * indexes. It then seeds one opening batch for each product with positive stock, copies each
 * product's cost into avg_cost_minor and records average as the costing_method setting unless the
 * insert meets a conflict.
 */
#include "data/db/migrations/m006_batches_and_costing.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"

namespace vildo::db {

QString M006BatchesAndCosting::name() const
{
    return QStringLiteral("batches_and_costing");
}

QString M006BatchesAndCosting::fingerprint() const
{
    return fingerprintOf(QStringLiteral("m006:stock_batches+avg_cost+batch_consumption"));
}

void M006BatchesAndCosting::up(Connection& db) const
{
    const QString products = QStringLiteral("products");
    addColumnIfMissing(db, products, QStringLiteral("avg_cost_minor"),
                       QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    addColumnIfMissing(db, products, QStringLiteral("track_batches"),
                       QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    addColumnIfMissing(db, products, QStringLiteral("shelf_life_days"), QStringLiteral("INTEGER"));

    // cost is read as cost_minor / 100.0; the CHECK rejects a negative cost, and RESTRICT refuses
    // to delete a product that has batches.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS stock_batches ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE RESTRICT, "
                              "document_id INTEGER REFERENCES documents(id) ON DELETE SET NULL, "
                              "supplier_id INTEGER REFERENCES suppliers(id) ON DELETE SET NULL, "
                              "received_at TEXT NOT NULL DEFAULT (datetime('now')), "
                              "cost_minor INTEGER NOT NULL DEFAULT 0 CHECK(cost_minor >= 0), "
                              "qty REAL NOT NULL, "
                              "qty_left REAL NOT NULL, "
                              "expires_at TEXT, "
                              "batch_number TEXT NOT NULL DEFAULT '', "
                              "series TEXT NOT NULL DEFAULT '', "
                              "vat_rate REAL NOT NULL DEFAULT 0, "
                              "vat_minor INTEGER NOT NULL DEFAULT 0, "
                              "supplier_document TEXT NOT NULL DEFAULT '', "
                              "cost REAL GENERATED ALWAYS AS (cost_minor / 100.0) VIRTUAL)"));
    // Each row ties a quantity taken from one batch to the record that took it through ref_type
    // and ref_id; a batch with consumption rows cannot be deleted.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS stock_batch_consumption ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "batch_id INTEGER NOT NULL REFERENCES stock_batches(id) ON DELETE RESTRICT, "
                              "product_id INTEGER REFERENCES products(id) ON DELETE SET NULL, "
                              "ref_type TEXT NOT NULL DEFAULT '', "
                              "ref_id INTEGER, "
                              "qty REAL NOT NULL, "
                              "cost_minor INTEGER NOT NULL DEFAULT 0, "
                              "created_at TEXT NOT NULL DEFAULT (datetime('now')))"));
    // The indexes cover a product's batches by arrival date, a product's batches by remaining
    // quantity, batches by expiry date, and consumption per referring record.
    db.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_batches_product ON stock_batches(product_id, received_at)"));
    db.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_batches_open ON stock_batches(product_id, qty_left)"));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_batches_expiry ON stock_batches(expires_at)"));
    db.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_consumption_ref ON stock_batch_consumption(ref_type, ref_id)"));

    // What is on the shelf now becomes one batch at the product's cost, dated when the product was created.
    db.run(QStringLiteral("INSERT INTO stock_batches (product_id, received_at, cost_minor, qty, qty_left, "
                          "batch_number) "
                          "SELECT id, created_at, cost_minor, stock, stock, ? FROM products WHERE stock > 0 "
                          "ORDER BY id"),
           {QStringLiteral("Начальный остаток")});
    // Every product gets avg_cost_minor equal to cost_minor, stock or not. For stock 5 at
    // cost_minor 4000 the opening batch holds qty 5 and qty_left 5 at cost 40.00, and the average
    // starts at 4000; a product with stock 0 gets no batch.
    db.execute(QStringLiteral("UPDATE products SET avg_cost_minor = cost_minor"));
    // INSERT OR IGNORE drops the row on a constraint conflict, so a costing_method already stored
    // under a unique key stays as it was.
    db.run(QStringLiteral("INSERT OR IGNORE INTO settings (key, value) VALUES (?, ?)"),
           {QStringLiteral("costing_method"), QStringLiteral("average")});
}

} // namespace vildo::db
