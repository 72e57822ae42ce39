/*
 * Adds organisations, stores, warehouses, cash registers and the link between employees and
 * stores, then ties existing rows to one default place. The five CREATE TABLE IF NOT EXISTS
 * statements run first, so the seed rows have tables to go into. The seed runs only on an empty
 * organizations table and gives each default row id 1. The place columns added last default to 1,
 * so rows written before this migration refer to those seeded rows.
 */
#include "data/db/migrations/m010_stores_and_warehouses.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"

#include <utility>

namespace vildo::db {

namespace {

// Reads one settings value by key. A key with no row makes scalar return an invalid QVariant, and
// then fallback is returned. For example, a database without a shop_name row names the seeded
// organisation and store from the fallback given at the call.
QString setting(Connection& db, const QString& key, const QString& fallback)
{
    const QVariant value = db.scalar(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
    return value.isValid() ? value.toString() : fallback;
}

} // namespace

QString M010StoresAndWarehouses::name() const
{
    return QStringLiteral("stores_and_warehouses");
}

QString M010StoresAndWarehouses::fingerprint() const
{
    return fingerprintOf(QStringLiteral("m010:organizations+stores+warehouses+cash_registers"));
}

void M010StoresAndWarehouses::up(Connection& db) const
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS organizations ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "name TEXT NOT NULL, "
                              "full_name TEXT NOT NULL DEFAULT '', "
                              "inn TEXT NOT NULL DEFAULT '', "
                              "kpp TEXT NOT NULL DEFAULT '', "
                              "ogrn TEXT NOT NULL DEFAULT '', "
                              "address TEXT NOT NULL DEFAULT '', "
                              "phone TEXT NOT NULL DEFAULT '', "
                              "form TEXT NOT NULL DEFAULT 'ip', "
                              "tax_regime TEXT NOT NULL DEFAULT '', "
                              "archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1)))"));
    // ON DELETE RESTRICT on organization_id stops an organisation from being deleted while a store
    // still points to it. Warehouses and cash registers below hold on to their store the same way.
    db.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS stores ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "organization_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE RESTRICT, "
                       "name TEXT NOT NULL, "
                       "address TEXT NOT NULL DEFAULT '', "
                       "archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1)))"));
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS warehouses ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "store_id INTEGER NOT NULL REFERENCES stores(id) ON DELETE RESTRICT, "
                              "name TEXT NOT NULL, "
                              "is_default INTEGER NOT NULL DEFAULT 0 CHECK(is_default IN (0, 1)), "
                              "archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1)))"));
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS cash_registers ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "store_id INTEGER NOT NULL REFERENCES stores(id) ON DELETE RESTRICT, "
                              "name TEXT NOT NULL, "
                              "kkt_serial TEXT NOT NULL DEFAULT '', "
                              "archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1)))"));
    // The link table has no id of its own. The primary key on the pair lets an employee be tied to
    // a store only once, and deleting either the employee or the store removes the link rows too.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS employee_stores ("
                              "employee_id INTEGER NOT NULL REFERENCES employees(id) ON DELETE CASCADE, "
                              "store_id INTEGER NOT NULL REFERENCES stores(id) ON DELETE CASCADE, "
                              "PRIMARY KEY (employee_id, store_id))"));

    // Every earlier row is placed in organisation, store, warehouse and register 1 by the column defaults
    // below, so those rows are written with these ids.
    const QString shopName = setting(db, QStringLiteral("shop_name"), QStringLiteral("Магазин"));
    // All four seed inserts run together, and only when organizations has no row at all. A second
    // run writes nothing and never collides with the fixed id 1. A database that already has any
    // organisation gets no default store, warehouse or register from here.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM organizations LIMIT 1")).isValid()) {
        const QString legalName = setting(db, QStringLiteral("legal_name"), QString());
        const QString inn = setting(db, QStringLiteral("inn"), QString());
        const QString address = setting(db, QStringLiteral("address"), QString());
        // The organisation takes the shop name as its short name and the legal name as full_name.
        // Legal name, INN and address settings that are missing leave those columns empty.
        db.run(QStringLiteral(
                   "INSERT INTO organizations (id, name, full_name, inn, address) VALUES (1, ?, ?, ?, ?)"),
               {shopName, legalName, inn, address});
        // Each row is inserted after the row it refers to: store 1 under organisation 1, then
        // warehouse 1 and register 1 under store 1. Warehouse 1 is marked is_default.
        db.run(QStringLiteral("INSERT INTO stores (id, organization_id, name) VALUES (1, 1, ?)"), {shopName});
        db.run(QStringLiteral("INSERT INTO warehouses (id, store_id, name, is_default) VALUES (1, 1, ?, 1)"),
               {QStringLiteral("Основной склад")});
        db.run(QStringLiteral("INSERT INTO cash_registers (id, store_id, name) VALUES (1, 1, ?)"),
               {QStringLiteral("Касса 1")});
    }

    // Table and column pairs that record where a row belongs. Each column is added as INTEGER NOT
    // NULL DEFAULT 1, and SQLite fills that default into every existing row. This is how earlier
    // sales, documents, movements and shifts land in the seeded place with id 1.
    const std::pair<QString, QString> placeColumns[] = {
        {QStringLiteral("products"), QStringLiteral("organization_id")},
        {QStringLiteral("sales"), QStringLiteral("store_id")},
        {QStringLiteral("sales"), QStringLiteral("cash_register_id")},
        {QStringLiteral("documents"), QStringLiteral("store_id")},
        {QStringLiteral("documents"), QStringLiteral("warehouse_id")},
        {QStringLiteral("stock_movements"), QStringLiteral("warehouse_id")},
        {QStringLiteral("stock_batches"), QStringLiteral("warehouse_id")},
        {QStringLiteral("cash_movements"), QStringLiteral("store_id")},
        {QStringLiteral("shifts"), QStringLiteral("store_id")},
        {QStringLiteral("shifts"), QStringLiteral("cash_register_id")},
        {QStringLiteral("expenses"), QStringLiteral("store_id")},
    };
    for (const auto& [table, column] : placeColumns)
        addColumnIfMissing(db, table, column, QStringLiteral("INTEGER NOT NULL DEFAULT 1"));

    // Indexes on the new place columns of sales, documents and stock movements, for queries that
    // filter by store or warehouse.
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sales_store ON sales(store_id)"));
    db.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_documents_warehouse ON documents(warehouse_id)"));
    db.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_stock_movements_warehouse ON stock_movements(warehouse_id)"));
}

} // namespace vildo::db
