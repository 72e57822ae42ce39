/*
 * Creates the first generation of tables on an empty file, or completes a database built before
 * migrations existed. The fixed statements come from statements(), which both up() and
 * fingerprint() use; up() then adds columns that older copies of the tables lack and tries to
 * build a partial unique index on barcodes, leaving it out when the data does not allow it.
 */
#include "data/db/migrations/m001_baseline.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"

namespace vildo::db {

QStringList M001Baseline::statements()
{
    // Money is REAL at this version; price, cost and min_stock must not be negative, while stock
    // has no such check and can go below zero. Sale and document lines keep their own name, price
    // and cost next to a nullable product_id, and only sale_id and document_id are declared
    // foreign keys, both cascading on delete. settings is a key and value table keyed by text, and
    // every created_at defaults to the insert time.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS products ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "name TEXT NOT NULL, "
                       "barcode TEXT, "
                       "sku TEXT, "
                       "category TEXT DEFAULT '', "
                       "unit TEXT DEFAULT 'шт', "
                       "price REAL NOT NULL DEFAULT 0 CHECK(price >= 0), "
                       "cost REAL NOT NULL DEFAULT 0 CHECK(cost >= 0), "
                       "stock REAL NOT NULL DEFAULT 0, "
                       "min_stock REAL NOT NULL DEFAULT 0 CHECK(min_stock >= 0), "
                       "archived INTEGER NOT NULL DEFAULT 0, "
                       "created_at TEXT NOT NULL DEFAULT (datetime('now')))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_products_barcode ON products(barcode)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS sales ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "total REAL NOT NULL DEFAULT 0, "
                       "cost_total REAL NOT NULL DEFAULT 0, "
                       "payment_method TEXT NOT NULL DEFAULT 'cash', "
                       "paid REAL NOT NULL DEFAULT 0, "
                       "change_due REAL NOT NULL DEFAULT 0, "
                       "employee_id INTEGER, "
                       "shift_id INTEGER, "
                       "returned_at TEXT, "
                       "created_at TEXT NOT NULL DEFAULT (datetime('now')))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS sale_items ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "sale_id INTEGER NOT NULL REFERENCES sales(id) ON DELETE CASCADE, "
                       "product_id INTEGER, "
                       "name TEXT NOT NULL, "
                       "price REAL NOT NULL, "
                       "cost REAL NOT NULL DEFAULT 0, "
                       "qty REAL NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS suppliers ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "name TEXT NOT NULL, "
                       "phone TEXT DEFAULT '', "
                       "note TEXT DEFAULT '', "
                       "archived INTEGER NOT NULL DEFAULT 0, "
                       "created_at TEXT NOT NULL DEFAULT (datetime('now')))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS documents ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "type TEXT NOT NULL, "
                       "note TEXT DEFAULT '', "
                       "total REAL NOT NULL DEFAULT 0, "
                       "status TEXT NOT NULL DEFAULT 'done', "
                       "supplier_id INTEGER, "
                       "created_at TEXT NOT NULL DEFAULT (datetime('now')))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS document_items ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "document_id INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE, "
                       "product_id INTEGER, "
                       "name TEXT NOT NULL, "
                       "qty REAL NOT NULL, "
                       "cost REAL NOT NULL DEFAULT 0, "
                       "price REAL NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS stock_movements ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "product_id INTEGER NOT NULL, "
                       "type TEXT NOT NULL, "
                       "qty REAL NOT NULL, "
                       "reason TEXT DEFAULT '', "
                       "ref_type TEXT DEFAULT '', "
                       "ref_id INTEGER, "
                       "created_at TEXT NOT NULL DEFAULT (datetime('now')))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS cash_movements ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "type TEXT NOT NULL, "
                       "amount REAL NOT NULL, "
                       "note TEXT DEFAULT '', "
                       "employee_id INTEGER, "
                       "ref_type TEXT DEFAULT '', "
                       "ref_id INTEGER, "
                       "created_at TEXT NOT NULL DEFAULT (datetime('now')))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS shifts ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "employee_id INTEGER NOT NULL, "
                       "opened_at TEXT NOT NULL DEFAULT (datetime('now')), "
                       "closed_at TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS employees ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "name TEXT NOT NULL, "
                       "pin TEXT NOT NULL, "
                       "role TEXT NOT NULL DEFAULT 'cashier', "
                       "permissions TEXT NOT NULL DEFAULT 'sell', "
                       "archived INTEGER NOT NULL DEFAULT 0, "
                       "created_at TEXT NOT NULL DEFAULT (datetime('now')))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS settings ("
                       "key TEXT PRIMARY KEY, "
                       "value TEXT NOT NULL DEFAULT '')"),
    };
}

QString M001Baseline::fingerprint() const
{
    // Joined with ';' rather than SqlMigration's ';\n', and only the fixed statements are hashed,
    // so the column additions and the unique index below do not affect the fingerprint.
    return fingerprintOf(statements().join(QLatin1Char(';')));
}

// Runs inside the runner's transaction; the fixed statements go first so every table exists before
// addColumnIfMissing looks at its columns.
void M001Baseline::up(Connection& db) const
{
    // On a pre-migration database these do nothing for tables that already exist, even when their
    // columns differ, which is why the missing columns are added below.
    for (const QString& statement : statements())
        db.execute(statement);

    // The oldest databases lack these columns.
    addColumnIfMissing(db, QStringLiteral("sales"), QStringLiteral("employee_id"), QStringLiteral("INTEGER"));
    addColumnIfMissing(db, QStringLiteral("sales"), QStringLiteral("shift_id"), QStringLiteral("INTEGER"));
    addColumnIfMissing(db, QStringLiteral("sales"), QStringLiteral("returned_at"), QStringLiteral("TEXT"));
    addColumnIfMissing(db, QStringLiteral("documents"), QStringLiteral("supplier_id"), QStringLiteral("INTEGER"));
    // SQLite adds a NOT NULL column only with a non-null default; existing employees get 'sell'.
    addColumnIfMissing(db, QStringLiteral("employees"), QStringLiteral("permissions"),
                       QStringLiteral("TEXT NOT NULL DEFAULT 'sell'"));

    // Duplicated barcodes in old data keep this index from being built; migration 2 records them.
    try {
        // The index is partial, so any number of products with no barcode or an empty one are
        // allowed, and IF NOT EXISTS keeps a rerun harmless. Only SqliteError is caught: on
        // duplicates the migration still completes without the index, while any other exception
        // aborts it.
        db.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_products_barcode_unique ON products(barcode) "
                                  "WHERE barcode IS NOT NULL AND barcode <> ''"));
    } catch (const SqliteError&) {
    }
}

} // namespace vildo::db
