/*
 * Creates expense categories and expenses as migration 8, seeds twelve standard categories by
 * code, adds wholesale and minimum prices, maximum stock, manufacturer, country, storage place and
 * update time to products, and starts a product_prices history. Each existing product gets one
 * retail price row holding its current price_minor, with starts_at and applied_at both set to its
 * creation time. A product priced 15000 kopecks thus gets a row reading price 150.00.
 */
#include "data/db/migrations/m008_expenses_and_prices.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"

#include <utility>

namespace vildo::db {

QString M008ExpensesAndPrices::name() const
{
    return QStringLiteral("expenses_and_price_history");
}

QString M008ExpensesAndPrices::fingerprint() const
{
    return fingerprintOf(QStringLiteral("m008:expenses+expense_categories+product_prices"));
}

void M008ExpensesAndPrices::up(Connection& db) const
{
    // code is unique, which the seeding below relies on to skip codes already present; archived is
    // limited to 0 or 1.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS expense_categories ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "code TEXT NOT NULL UNIQUE, "
                              "name TEXT NOT NULL, "
                              "archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1)))"));
    // The CHECK rejects a zero or negative amount, and a category with expenses cannot be deleted;
    // amount reads amount_minor / 100.0, so 250000 reads as 2500.00.
    db.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS expenses ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "category_id INTEGER NOT NULL REFERENCES expense_categories(id) ON DELETE RESTRICT, "
                       "amount_minor INTEGER NOT NULL CHECK(amount_minor > 0), "
                       "spent_at TEXT NOT NULL DEFAULT (datetime('now')), "
                       "payment_method TEXT NOT NULL DEFAULT 'cash', "
                       "supplier_id INTEGER REFERENCES suppliers(id) ON DELETE SET NULL, "
                       "counterparty TEXT NOT NULL DEFAULT '', "
                       "document_number TEXT NOT NULL DEFAULT '', "
                       "attachment_path TEXT NOT NULL DEFAULT '', "
                       "note TEXT NOT NULL DEFAULT '', "
                       "employee_id INTEGER REFERENCES employees(id) ON DELETE SET NULL, "
                       "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
                       "amount REAL GENERATED ALWAYS AS (amount_minor / 100.0) VIRTUAL)"));
    // The indexes serve date-range scans over all expenses and per-category listings within a date
    // range.
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_expenses_spent ON expenses(spent_at)"));
    db.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_expenses_category ON expenses(category_id, spent_at)"));

    // Codes are the keys the seeding matches on; each is paired with the Russian name stored for
    // it.
    const std::pair<QString, QString> categories[] = {
        {QStringLiteral("rent"), QStringLiteral("Аренда")},
        {QStringLiteral("salary"), QStringLiteral("Зарплата")},
        {QStringLiteral("utilities"), QStringLiteral("Коммунальные услуги")},
        {QStringLiteral("internet"), QStringLiteral("Связь и интернет")},
        {QStringLiteral("delivery"), QStringLiteral("Доставка")},
        {QStringLiteral("bank"), QStringLiteral("Банковская комиссия")},
        {QStringLiteral("acquiring"), QStringLiteral("Эквайринг")},
        {QStringLiteral("taxes"), QStringLiteral("Налоги и взносы")},
        {QStringLiteral("marketing"), QStringLiteral("Реклама")},
        {QStringLiteral("repair"), QStringLiteral("Ремонт и обслуживание")},
        {QStringLiteral("household"), QStringLiteral("Хозяйственные расходы")},
        {QStringLiteral("other"), QStringLiteral("Прочие расходы")},
    };
    // A category the shop already has keeps the name it was given.
    for (const auto& [code, categoryName] : categories)
        db.run(QStringLiteral("INSERT OR IGNORE INTO expense_categories (code, name) VALUES (?, ?)"),
               {code, categoryName});

    // The new product columns default to 0, an empty string or NULL for updated_at, so existing
    // rows need no backfill.
    const QString products = QStringLiteral("products");
    addColumnIfMissing(db, products, QStringLiteral("wholesale_price_minor"),
                       QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    addColumnIfMissing(db, products, QStringLiteral("min_price_minor"),
                       QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    // max_stock is REAL, as quantities are in the stock tables.
    addColumnIfMissing(db, products, QStringLiteral("max_stock"), QStringLiteral("REAL NOT NULL DEFAULT 0"));
    addColumnIfMissing(db, products, QStringLiteral("manufacturer"),
                       QStringLiteral("TEXT NOT NULL DEFAULT ''"));
    addColumnIfMissing(db, products, QStringLiteral("country"), QStringLiteral("TEXT NOT NULL DEFAULT ''"));
    addColumnIfMissing(db, products, QStringLiteral("storage_place"),
                       QStringLiteral("TEXT NOT NULL DEFAULT ''"));
    addColumnIfMissing(db, products, QStringLiteral("updated_at"), QStringLiteral("TEXT"));

    // Deleting a product removes its price history through CASCADE; price_minor must be 0 or more,
    // and applied_at has no default, so a row left without it stays NULL.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS product_prices ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE, "
                              "kind TEXT NOT NULL DEFAULT 'retail', "
                              "price_minor INTEGER NOT NULL CHECK(price_minor >= 0), "
                              "starts_at TEXT NOT NULL DEFAULT (datetime('now')), "
                              "applied_at TEXT, "
                              "employee_id INTEGER REFERENCES employees(id) ON DELETE SET NULL, "
                              "reason TEXT NOT NULL DEFAULT '', "
                              "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
                              "price REAL GENERATED ALWAYS AS (price_minor / 100.0) VIRTUAL)"));
    // Covers a product's prices of one kind in order of start time.
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_product_prices_product "
                              "ON product_prices(product_id, kind, starts_at)"));
    // applied_at leads the key, so rows with applied_at NULL can be found together and taken in
    // order of starts_at.
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_product_prices_pending "
                              "ON product_prices(applied_at, starts_at)"));

    // The history starts with the price each product has had since it was created.
    db.run(QStringLiteral(
               "INSERT INTO product_prices (product_id, kind, price_minor, starts_at, applied_at, reason) "
               "SELECT id, 'retail', price_minor, created_at, created_at, ? FROM products ORDER BY id"),
           {QStringLiteral("Цена на момент перехода на историю цен")});
}

} // namespace vildo::db
