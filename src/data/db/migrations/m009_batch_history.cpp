/*
 * Rebuilds stock_batches and stock_batch_consumption as migration 9 so their product and batch
 * references become nullable with ON DELETE SET NULL, since SQLite cannot change a column's
 * constraints in place. Each table is recreated under a _new name, filled from the old one with
 * ids kept, dropped and renamed. The indexes lost with the dropped tables are created again at the
 * end. Batches also gain product_name, filled from the product row where one still exists.
 */
#include "data/db/migrations/m009_batch_history.h"

#include "data/db/sqlite.h"

namespace vildo::db {

QString M009BatchHistory::name() const
{
    return QStringLiteral("batch_history_survives_delete");
}

QString M009BatchHistory::fingerprint() const
{
    return fingerprintOf(QStringLiteral("m009:stock_batches.product_id_nullable+product_name"));
}

void M009BatchHistory::up(Connection& db) const
{
    // The product reference becomes nullable and the name is kept, so deleting a product leaves its costing
    // history behind instead of being refused.
    db.execute(QStringLiteral("CREATE TABLE stock_batches_new ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "product_id INTEGER REFERENCES products(id) ON DELETE SET NULL, "
                              "product_name TEXT NOT NULL DEFAULT '', "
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
    // Keeping ids leaves the batch_id values in stock_batch_consumption pointing at the same
    // batches; a batch whose product row is missing gets an empty product_name through COALESCE.
    db.execute(QStringLiteral(
        "INSERT INTO stock_batches_new (id, product_id, product_name, document_id, supplier_id, "
        "received_at, cost_minor, qty, qty_left, expires_at, batch_number, series, vat_rate, "
        "vat_minor, supplier_document) "
        "SELECT b.id, b.product_id, "
        "COALESCE((SELECT p.name FROM products p WHERE p.id = b.product_id), ''), "
        "b.document_id, b.supplier_id, b.received_at, b.cost_minor, b.qty, b.qty_left, "
        "b.expires_at, b.batch_number, b.series, b.vat_rate, b.vat_minor, b.supplier_document "
        "FROM stock_batches b ORDER BY b.id"));
    // Dropping the old table also drops its indexes, which is why they are created again below.
    db.execute(QStringLiteral("DROP TABLE stock_batches"));
    // After the rename the table has its old name, so SQL naming stock_batches works on the
    // rebuilt table.
    db.execute(QStringLiteral("ALTER TABLE stock_batches_new RENAME TO stock_batches"));

    // Created after the rename, so its batch reference names the rebuilt stock_batches; deleting a
    // batch now sets batch_id to NULL instead of being refused.
    db.execute(QStringLiteral("CREATE TABLE stock_batch_consumption_new ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "batch_id INTEGER REFERENCES stock_batches(id) ON DELETE SET NULL, "
                              "product_id INTEGER REFERENCES products(id) ON DELETE SET NULL, "
                              "ref_type TEXT NOT NULL DEFAULT '', "
                              "ref_id INTEGER, "
                              "qty REAL NOT NULL, "
                              "cost_minor INTEGER NOT NULL DEFAULT 0, "
                              "created_at TEXT NOT NULL DEFAULT (datetime('now')))"));
    // Columns are listed on both sides, so values land by name and not by position.
    db.execute(
        QStringLiteral("INSERT INTO stock_batch_consumption_new (id, batch_id, product_id, ref_type, ref_id, "
                       "qty, cost_minor, created_at) "
                       "SELECT id, batch_id, product_id, ref_type, ref_id, qty, cost_minor, created_at "
                       "FROM stock_batch_consumption ORDER BY id"));
    db.execute(QStringLiteral("DROP TABLE stock_batch_consumption"));
    db.execute(QStringLiteral("ALTER TABLE stock_batch_consumption_new RENAME TO stock_batch_consumption"));

    // The same index definitions as in M006BatchesAndCosting, restored for the rebuilt tables.
    db.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_batches_product ON stock_batches(product_id, received_at)"));
    db.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_batches_open ON stock_batches(product_id, qty_left)"));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_batches_expiry ON stock_batches(expires_at)"));
    db.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_consumption_ref ON stock_batch_consumption(ref_type, ref_id)"));
}

} // namespace vildo::db
