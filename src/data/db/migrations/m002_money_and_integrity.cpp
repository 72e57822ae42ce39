/*
 * Migrates the first-generation schema to integer money and declared foreign keys. Each money
 * table is rebuilt under a new name, filled from the old one with amounts converted to hundredths
 * and NULLs replaced by defaults, then swapped in under the old name; the old REAL money columns
 * return as virtual generated columns computed from the integer ones. After the rebuilds, indexes
 * are recreated, unique indexes on barcode and active PIN are built only when no duplicates exist
 * (otherwise integrity_issues gets a row per duplicate), and triggers forbid deleting or rewriting
 * stock movements.
 */
#include "data/db/migrations/m002_money_and_integrity.h"

#include "data/db/sqlite.h"

namespace vildo::db {

namespace {

// Roubles times 100 in floating arithmetic, rounded half away from zero; NULL gives 0.
QString minor(const QString& column)
{
    // For example 19.99 becomes 1999, 0.125 gives 12.5 and rounds to 13, -0.125 gives -13, and
    // NULL gives 0.
    return QStringLiteral("CAST(ROUND(COALESCE(%1, 0) * 100) AS INTEGER)").arg(column);
}

// A SQL expression, not a value: rows whose created_at is NULL get the time of the migration.
const QString now = QStringLiteral("datetime('now')");

// Creates the new shape as <table>_new, copies every row, and swaps it in. Row ids are kept.
void rebuild(Connection& db, const QString& table, const QString& newShape, const QString& columns,
             const QString& select)
{
    // The explicit column list in the copy leaves out the generated columns, which cannot be
    // written to. Dropping the old table also drops its indexes; with foreign keys off, as the
    // runner leaves them, the drop deletes no child rows through ON DELETE CASCADE.
    db.execute(QStringLiteral("CREATE TABLE %1_new (%2)").arg(table, newShape));
    db.execute(QStringLiteral("INSERT INTO %1_new (%2) %3").arg(table, columns, select));
    db.execute(QStringLiteral("DROP TABLE %1").arg(table));
    db.execute(QStringLiteral("ALTER TABLE %1_new RENAME TO %1").arg(table));
}

void rebuildProducts(Connection& db)
{
    // category and unit become NOT NULL, so NULLs are filled with '' and 'шт'; archived is folded
    // to 0 or 1, any non-zero value giving 1. stock stays REAL, and price and cost survive as
    // virtual columns in roubles, so readers of those names see the same amounts to the cent.
    rebuild(db, QStringLiteral("products"),
            QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "name TEXT NOT NULL, "
                           "barcode TEXT, "
                           "sku TEXT, "
                           "category TEXT NOT NULL DEFAULT '', "
                           "unit TEXT NOT NULL DEFAULT 'шт', "
                           "price_minor INTEGER NOT NULL DEFAULT 0 CHECK(price_minor >= 0), "
                           "cost_minor INTEGER NOT NULL DEFAULT 0 CHECK(cost_minor >= 0), "
                           "stock REAL NOT NULL DEFAULT 0, "
                           "min_stock REAL NOT NULL DEFAULT 0 CHECK(min_stock >= 0), "
                           "archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1)), "
                           "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
                           "price REAL GENERATED ALWAYS AS (price_minor / 100.0) VIRTUAL, "
                           "cost REAL GENERATED ALWAYS AS (cost_minor / 100.0) VIRTUAL"),
            QStringLiteral("id, name, barcode, sku, category, unit, price_minor, cost_minor, stock, min_stock, "
                           "archived, created_at"),
            QStringLiteral("SELECT id, name, barcode, sku, COALESCE(category, ''), COALESCE(unit, 'шт'), %1, %2, "
                           "COALESCE(stock, 0), COALESCE(min_stock, 0), "
                           "CASE WHEN archived IS NULL OR archived = 0 THEN 0 ELSE 1 END, "
                           "COALESCE(created_at, %3) FROM products")
                .arg(minor(QStringLiteral("price")), minor(QStringLiteral("cost")), now));
}

void rebuildSales(Connection& db)
{
    // employee_id and shift_id become foreign keys that are set to NULL when their row is deleted;
    // the old ids are copied as they are, and with foreign keys off nothing checks that they still
    // exist.
    rebuild(db, QStringLiteral("sales"),
            QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "total_minor INTEGER NOT NULL DEFAULT 0, "
                           "cost_total_minor INTEGER NOT NULL DEFAULT 0, "
                           "payment_method TEXT NOT NULL DEFAULT 'cash', "
                           "paid_minor INTEGER NOT NULL DEFAULT 0, "
                           "change_due_minor INTEGER NOT NULL DEFAULT 0, "
                           "employee_id INTEGER REFERENCES employees(id) ON DELETE SET NULL, "
                           "shift_id INTEGER REFERENCES shifts(id) ON DELETE SET NULL, "
                           "returned_at TEXT, "
                           "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
                           "total REAL GENERATED ALWAYS AS (total_minor / 100.0) VIRTUAL, "
                           "cost_total REAL GENERATED ALWAYS AS (cost_total_minor / 100.0) VIRTUAL, "
                           "paid REAL GENERATED ALWAYS AS (paid_minor / 100.0) VIRTUAL, "
                           "change_due REAL GENERATED ALWAYS AS (change_due_minor / 100.0) VIRTUAL"),
            QStringLiteral("id, total_minor, cost_total_minor, payment_method, paid_minor, change_due_minor, "
                           "employee_id, shift_id, returned_at, created_at"),
            QStringLiteral("SELECT id, %1, %2, COALESCE(payment_method, 'cash'), %3, %4, employee_id, shift_id, "
                           "returned_at, COALESCE(created_at, %5) FROM sales")
                .arg(minor(QStringLiteral("total")), minor(QStringLiteral("cost_total")),
                     minor(QStringLiteral("paid")), minor(QStringLiteral("change_due")), now));
}

void rebuildSaleItems(Connection& db)
{
    // Lines keep their product name and prices; product_id becomes a foreign key cleared when the
    // product is deleted, and a NULL qty becomes 0.
    rebuild(db, QStringLiteral("sale_items"),
            QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "sale_id INTEGER NOT NULL REFERENCES sales(id) ON DELETE CASCADE, "
                           "product_id INTEGER REFERENCES products(id) ON DELETE SET NULL, "
                           "name TEXT NOT NULL, "
                           "price_minor INTEGER NOT NULL DEFAULT 0, "
                           "cost_minor INTEGER NOT NULL DEFAULT 0, "
                           "qty REAL NOT NULL, "
                           "price REAL GENERATED ALWAYS AS (price_minor / 100.0) VIRTUAL, "
                           "cost REAL GENERATED ALWAYS AS (cost_minor / 100.0) VIRTUAL"),
            QStringLiteral("id, sale_id, product_id, name, price_minor, cost_minor, qty"),
            QStringLiteral("SELECT id, sale_id, product_id, name, %1, %2, COALESCE(qty, 0) FROM sale_items")
                .arg(minor(QStringLiteral("price")), minor(QStringLiteral("cost"))));
}

void rebuildDocuments(Connection& db)
{
    // The old default status 'done' becomes 'posted', as does NULL, and any other status is kept
    // as it was; the new default is 'posted'.
    rebuild(db, QStringLiteral("documents"),
            QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "type TEXT NOT NULL, "
                           "note TEXT NOT NULL DEFAULT '', "
                           "total_minor INTEGER NOT NULL DEFAULT 0, "
                           "status TEXT NOT NULL DEFAULT 'posted', "
                           "supplier_id INTEGER REFERENCES suppliers(id) ON DELETE SET NULL, "
                           "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
                           "total REAL GENERATED ALWAYS AS (total_minor / 100.0) VIRTUAL"),
            QStringLiteral("id, type, note, total_minor, status, supplier_id, created_at"),
            QStringLiteral("SELECT id, type, COALESCE(note, ''), %1, "
                           "CASE WHEN status IS NULL OR status IN ('done', 'posted') THEN 'posted' ELSE status END, "
                           "supplier_id, COALESCE(created_at, %2) FROM documents")
                .arg(minor(QStringLiteral("total")), now));
}

void rebuildDocumentItems(Connection& db)
{
    // qty stays REAL and a NULL qty becomes 0; both cost and price go through minor().
    rebuild(db, QStringLiteral("document_items"),
            QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "document_id INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE, "
                           "product_id INTEGER REFERENCES products(id) ON DELETE SET NULL, "
                           "name TEXT NOT NULL, "
                           "qty REAL NOT NULL, "
                           "cost_minor INTEGER NOT NULL DEFAULT 0, "
                           "price_minor INTEGER NOT NULL DEFAULT 0, "
                           "cost REAL GENERATED ALWAYS AS (cost_minor / 100.0) VIRTUAL, "
                           "price REAL GENERATED ALWAYS AS (price_minor / 100.0) VIRTUAL"),
            QStringLiteral("id, document_id, product_id, name, qty, cost_minor, price_minor"),
            QStringLiteral("SELECT id, document_id, product_id, name, COALESCE(qty, 0), %1, %2 FROM document_items")
                .arg(minor(QStringLiteral("cost")), minor(QStringLiteral("price"))));
}

void rebuildStockMovements(Connection& db)
{
    // product_name is copied from products during the rebuild, so a movement keeps a name even
    // after its product goes, and a missing product gives ''. Once foreign keys are on, deleting a
    // product that still has movements is refused.
    rebuild(db, QStringLiteral("stock_movements"),
            QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "product_id INTEGER REFERENCES products(id) ON DELETE RESTRICT, "
                           "product_name TEXT NOT NULL DEFAULT '', "
                           "type TEXT NOT NULL, "
                           "qty REAL NOT NULL, "
                           "reason TEXT NOT NULL DEFAULT '', "
                           "ref_type TEXT NOT NULL DEFAULT '', "
                           "ref_id INTEGER, "
                           "created_at TEXT NOT NULL DEFAULT (datetime('now'))"),
            QStringLiteral("id, product_id, product_name, type, qty, reason, ref_type, ref_id, created_at"),
            QStringLiteral("SELECT m.id, m.product_id, "
                           "COALESCE((SELECT p.name FROM products p WHERE p.id = m.product_id), ''), "
                           "m.type, COALESCE(m.qty, 0), COALESCE(m.reason, ''), COALESCE(m.ref_type, ''), m.ref_id, "
                           "COALESCE(m.created_at, %1) FROM stock_movements m")
                .arg(now));
}

// Adds shift_id, which the old table did not have. For example, employee 3 has shift 10 open from
// 09:00 to 18:00, so a movement of theirs at 12:00 gets 10; a movement with no employee, no
// created_at or no matching shift gets NULL, because the comparisons run on the raw created_at
// before COALESCE fills it.
void rebuildCashMovements(Connection& db)
{
    // The shift a movement belongs to is the one its employee had open at that time; the latest wins.
    rebuild(db, QStringLiteral("cash_movements"),
            QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "type TEXT NOT NULL, "
                           "amount_minor INTEGER NOT NULL DEFAULT 0, "
                           "note TEXT NOT NULL DEFAULT '', "
                           "employee_id INTEGER REFERENCES employees(id) ON DELETE SET NULL, "
                           "shift_id INTEGER REFERENCES shifts(id) ON DELETE SET NULL, "
                           "ref_type TEXT NOT NULL DEFAULT '', "
                           "ref_id INTEGER, "
                           "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
                           "amount REAL GENERATED ALWAYS AS (amount_minor / 100.0) VIRTUAL"),
            QStringLiteral("id, type, amount_minor, note, employee_id, shift_id, ref_type, ref_id, created_at"),
            QStringLiteral("SELECT c.id, c.type, %1, COALESCE(c.note, ''), c.employee_id, "
                           "(SELECT MAX(s.id) FROM shifts s WHERE s.employee_id = c.employee_id "
                           "AND s.opened_at <= c.created_at AND (s.closed_at IS NULL OR s.closed_at >= c.created_at)), "
                           "COALESCE(c.ref_type, ''), c.ref_id, COALESCE(c.created_at, %2) FROM cash_movements c")
                .arg(minor(QStringLiteral("c.amount")), now));
}

void rebuildShifts(Connection& db)
{
    // Only the four old columns are copied; the new cash fields start at their defaults, opening
    // cash 0 and counted, expected, difference and closed_by NULL. shifts is rebuilt last, after
    // cash_movements has read the old table to assign shift_id.
    rebuild(db, QStringLiteral("shifts"),
            QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "employee_id INTEGER NOT NULL REFERENCES employees(id) ON DELETE RESTRICT, "
                           "opened_at TEXT NOT NULL DEFAULT (datetime('now')), "
                           "closed_at TEXT, "
                           "opening_cash_minor INTEGER NOT NULL DEFAULT 0, "
                           "counted_cash_minor INTEGER, "
                           "expected_cash_minor INTEGER, "
                           "difference_minor INTEGER, "
                           "comment TEXT NOT NULL DEFAULT '', "
                           "closed_by INTEGER REFERENCES employees(id) ON DELETE SET NULL"),
            QStringLiteral("id, employee_id, opened_at, closed_at"),
            QStringLiteral("SELECT id, employee_id, opened_at, closed_at FROM shifts"));
}

void createIndexes(Connection& db)
{
    // The rebuilds dropped the baseline's idx_products_barcode with the old products table, so it
    // is recreated here; IF NOT EXISTS makes a repeated run harmless.
    static const char* const indexes[][2] = {
        {"idx_products_barcode", "products(barcode)"},
        {"idx_products_name", "products(name)"},
        {"idx_sales_created", "sales(created_at)"},
        {"idx_sales_shift", "sales(shift_id)"},
        {"idx_sale_items_sale", "sale_items(sale_id)"},
        {"idx_sale_items_product", "sale_items(product_id)"},
        {"idx_documents_created", "documents(created_at)"},
        {"idx_document_items_document", "document_items(document_id)"},
        {"idx_document_items_product", "document_items(product_id)"},
        {"idx_stock_movements_product", "stock_movements(product_id, created_at)"},
        {"idx_stock_movements_created", "stock_movements(created_at)"},
        {"idx_cash_movements_created", "cash_movements(created_at)"},
        {"idx_cash_movements_shift", "cash_movements(shift_id)"},
        {"idx_shifts_employee", "shifts(employee_id, closed_at)"},
    };
    for (const auto& index : indexes) {
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2")
                       .arg(QLatin1String(index[0]), QLatin1String(index[1])));
    }
}

void recordIssue(Connection& db, const QString& kind, const QString& details)
{
    // detected_at is filled by the column default, and resolved_at stays NULL.
    db.run(QStringLiteral("INSERT INTO integrity_issues (kind, details) VALUES (?, ?)"), {kind, details});
}

// A unique index is built only when the data allows it; otherwise each duplicate is recorded.
void guardUniqueBarcode(Connection& db)
{
    // Any one duplicated barcode keeps the index from being built at all, and the data itself is
    // left unchanged. The baseline's unique index, if it existed, went with the old products
    // table, so this is where it comes back. A barcode shared by 3 products gives one issue row
    // naming that barcode and the count 3.
    const auto duplicates = db.select(QStringLiteral(
        "SELECT barcode, COUNT(*) AS count FROM products WHERE barcode IS NOT NULL AND barcode <> '' "
        "GROUP BY barcode HAVING COUNT(*) > 1"));
    if (duplicates.isEmpty()) {
        db.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_products_barcode_unique ON products(barcode) "
                                  "WHERE barcode IS NOT NULL AND barcode <> ''"));
        return;
    }
    for (const auto& row : duplicates) {
        recordIssue(db, QStringLiteral("duplicate_barcode"),
                    QStringLiteral("Штрихкод %1 используется у %2 товаров")
                        .arg(row.value(QStringLiteral("barcode")).toString())
                        .arg(row.value(QStringLiteral("count")).toLongLong()));
    }
}

void guardUniquePin(Connection& db)
{
    // Only active employees count, so an archived employee may share a PIN; the query returns just
    // the count of each duplicated PIN, giving one issue per PIN.
    const auto duplicates = db.select(QStringLiteral(
        "SELECT COUNT(*) AS count FROM employees WHERE archived = 0 GROUP BY pin HAVING COUNT(*) > 1"));
    if (duplicates.isEmpty()) {
        db.execute(QStringLiteral(
            "CREATE UNIQUE INDEX IF NOT EXISTS idx_employees_pin_unique ON employees(pin) WHERE archived = 0"));
        return;
    }
    // The PIN itself is never written down.
    for (const auto& row : duplicates) {
        recordIssue(db, QStringLiteral("duplicate_pin"),
                    QStringLiteral("Одинаковый PIN у %1 сотрудников").arg(row.value(QStringLiteral("count")).toLongLong()));
    }
}

void createStockMovementGuards(Connection& db)
{
    // RAISE(ABORT) fails the statement with the given message. Deletes are always refused, while
    // updates are refused only when they touch qty, type, ref_type, ref_id or created_at, so
    // product_id, product_name and reason can still change.
    db.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS stock_movements_no_delete BEFORE DELETE ON stock_movements "
                              "BEGIN SELECT RAISE(ABORT, 'Движения товара удалять нельзя'); END"));
    db.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS stock_movements_no_edit "
                              "BEFORE UPDATE OF qty, type, ref_type, ref_id, created_at ON stock_movements "
                              "BEGIN SELECT RAISE(ABORT, 'Движения товара изменять нельзя'); END"));
}

} // namespace

QString M002MoneyAndIntegrity::fingerprint() const
{
    // Hashes a fixed label rather than the SQL, so edits to the statements here leave the recorded
    // fingerprint unchanged.
    return fingerprintOf(
        QStringLiteral("m002:money_minor+foreign_keys+stock_movement_triggers+integrity_issues+shift_cash"));
}

void M002MoneyAndIntegrity::up(Connection& db) const
{
    // Created first because the barcode and PIN guards write into it.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS integrity_issues ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "kind TEXT NOT NULL, "
                              "details TEXT NOT NULL DEFAULT '', "
                              "detected_at TEXT NOT NULL DEFAULT (datetime('now')), "
                              "resolved_at TEXT)"));
    rebuildProducts(db);
    rebuildSales(db);
    rebuildSaleItems(db);
    rebuildDocuments(db);
    rebuildDocumentItems(db);
    // Runs after rebuildProducts, since it reads product names by id from the new products table,
    // whose ids were kept.
    rebuildStockMovements(db);
    rebuildCashMovements(db);
    rebuildShifts(db);
    // Indexes come after the last rebuild, because each drop removed the indexes of the table it
    // replaced.
    createIndexes(db);
    // The guards check the final products table and the employees table, which this migration does
    // not rebuild.
    guardUniqueBarcode(db);
    guardUniquePin(db);
    createStockMovementGuards(db);
}

} // namespace vildo::db
