/*
 * Checks migrations 7 to 10 against data written at earlier schema versions. The cases are
 * supplier due dates, the seeded expense categories, the starting retail price history, batch rows
 * that keep the product's name after the product is deleted, and the first organisation, store,
 * warehouse and cash register that earlier rows are assigned to. Each test migrates to a version,
 * inserts rows shaped for it, migrates further and reads the tables back. categories and
 * seededCategories give an ordered comparison of expense categories, and expectFirstPlaces holds
 * the checks shared by the store tests.
 */
#include "fixtures/migration_steps.h"

#include <gtest/gtest.h>

using vildo::test::MigrationSteps;

namespace {

TEST(SuppliersMigration, SupplierReceiptsAreDueOnTheirDocumentDate)
{
    MigrationSteps steps;
    steps.migrateTo(6);
    auto& db = steps.db();
    // Supplier 1 exists so receipts can name it. The cases vary the document type, status,
    // supplier and stated date.
    db.execute(QStringLiteral("INSERT INTO suppliers (id, name) VALUES (1, 'ООО «Поставщик»')"));
    struct Case
    {
        const char* type;
        const char* status;
        QVariant supplierId;
        QVariant documentDate;
        QVariant dueDate;
    };
    const QString created = QStringLiteral("2024-03-01 10:00:00");
    const QString stated = QStringLiteral("2024-02-28");
    // Only receipts with a supplier get a due date; the receipt with no supplier and the write-off
    // keep NULL. A receipt with no stated date falls back to its full creation timestamp, whether
    // posted or draft.
    const Case cases[] = {
        {"receipt", "posted", 1, QVariant(), created}, // posted: its date is the creation day
        {"receipt", "draft", 1, QVariant(), created},  // no date of its own
        {"receipt", "draft", 1, stated, stated},       // the date the user stated
        {"receipt", "posted", QVariant(), QVariant(), QVariant()},
        {"writeoff", "posted", 1, QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        db.run(
            QStringLiteral("INSERT INTO documents (type, status, supplier_id, created_at, document_date) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {QString::fromUtf8(c.type), QString::fromUtf8(c.status), c.supplierId, created, c.documentDate});
    }

    steps.migrateTo(7);

    const auto rows = db.select(QStringLiteral("SELECT due_date FROM documents ORDER BY id"));
    ASSERT_EQ(rows.size(), int(std::size(cases)));
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // Comparing whole QVariants tells NULL apart from an empty string, which a toString()
        // comparison would not.
        EXPECT_EQ(rows[i].value(QStringLiteral("due_date")), cases[i].dueDate);
    }
    const auto supplier = db.select(QStringLiteral("SELECT * FROM suppliers"));
    ASSERT_EQ(supplier.size(), 1);
    // New supplier columns start with an empty tax number, zero payment days and no contract date.
    EXPECT_EQ(supplier[0].value(QStringLiteral("inn")).toString(), QString());
    EXPECT_EQ(supplier[0].value(QStringLiteral("payment_days")).toLongLong(), 0);
    EXPECT_FALSE(supplier[0].value(QStringLiteral("contract_date")).isValid());
}

// The twelve categories in the order they receive ids, each a code paired with its display name.
const QList<QPair<QString, QString>> seededCategories = {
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

// Returns code and name pairs in id order, so a comparison with seededCategories checks order as
// well as content.
QList<QPair<QString, QString>> categories(MigrationSteps& steps)
{
    QList<QPair<QString, QString>> result;
    for (const auto& row :
         steps.db().select(QStringLiteral("SELECT code, name FROM expense_categories ORDER BY id")))
        result.append(
            {row.value(QStringLiteral("code")).toString(), row.value(QStringLiteral("name")).toString()});
    return result;
}

TEST(ExpensesMigration, NewDatabaseHasTheTwelveCategoriesInOrder)
{
    MigrationSteps steps;
    steps.migrateAll();
    EXPECT_EQ(categories(steps), seededCategories);
}

TEST(ExpensesMigration, CategoryTheShopAlreadyHasKeepsItsName)
{
    MigrationSteps steps;
    steps.migrateTo(7);
    // The table is created ahead of migration 8 with one row, as a shop that already kept
    // categories would have it.
    steps.db().execute(
        QStringLiteral("CREATE TABLE expense_categories (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "code TEXT NOT NULL UNIQUE, name TEXT NOT NULL, "
                       "archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1)))"));
    steps.db().execute(
        QStringLiteral("INSERT INTO expense_categories (code, name) VALUES ('rent', 'Аренда офиса')"));

    steps.migrateTo(8);

    // The shop's own name for rent is kept, and rent stays first with id 1. The other eleven
    // follow in seeded order, which shows the migration adds only the codes that are missing.
    auto expected = seededCategories;
    expected[0].second = QStringLiteral("Аренда офиса");
    EXPECT_EQ(categories(steps), expected);
}

TEST(ExpensesMigration, PriceHistoryStartsWhenEachProductWasCreated)
{
    MigrationSteps steps;
    steps.migrateTo(7);
    auto& db = steps.db();
    // Both products are inserted at version 7. The second is archived and has a price of 0.
    db.execute(QStringLiteral("INSERT INTO products (name, price_minor, created_at) "
                              "VALUES ('Кефир', 12000, '2022-11-12 13:14:15')"));
    db.execute(QStringLiteral("INSERT INTO products (name, price_minor, archived, created_at) "
                              "VALUES ('Старый товар', 0, 1, '2021-01-01 00:00:00')"));

    steps.migrateTo(8);

    const auto rows = db.select(QStringLiteral("SELECT * FROM product_prices ORDER BY product_id"));
    // Every product gets one history row, archived ones included.
    ASSERT_EQ(rows.size(), 2);
    const struct
    {
        qint64 price;
        const char* since;
    } expected[] = {{12000, "2022-11-12 13:14:15"}, {0, "2021-01-01 00:00:00"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].value(QStringLiteral("product_id")).toLongLong(), i + 1);
        EXPECT_EQ(rows[i].value(QStringLiteral("kind")).toString(), QStringLiteral("retail"));
        EXPECT_EQ(rows[i].value(QStringLiteral("price_minor")).toLongLong(), expected[i].price);
        // Both the start time and the applied time are the product's created_at, so a product's
        // price history begins when the product did.
        EXPECT_EQ(rows[i].value(QStringLiteral("starts_at")).toString(),
                  QString::fromUtf8(expected[i].since));
        EXPECT_EQ(rows[i].value(QStringLiteral("applied_at")).toString(),
                  QString::fromUtf8(expected[i].since));
        EXPECT_EQ(rows[i].value(QStringLiteral("reason")).toString(),
                  QStringLiteral("Цена на момент перехода на историю цен"));
        EXPECT_FALSE(rows[i].value(QStringLiteral("employee_id")).isValid());
    }
    const auto product = db.select(QStringLiteral("SELECT * FROM products WHERE id = 1"));
    // Existing products gain a unit default, an empty manufacturer and no update time.
    EXPECT_EQ(product[0].value(QStringLiteral("unit")).toString(), QStringLiteral("шт"));
    EXPECT_EQ(product[0].value(QStringLiteral("manufacturer")).toString(), QString());
    EXPECT_FALSE(product[0].value(QStringLiteral("updated_at")).isValid());
}

TEST(BatchHistoryMigration, BatchesOutliveTheirProduct)
{
    MigrationSteps steps;
    steps.migrateTo(5);
    auto& db = steps.db();
    // Inserted at version 5 with stock 3, so migration 6 turns it into opening batch 1 with cost
    // 4500.
    db.execute(QStringLiteral("INSERT INTO products (id, name, cost_minor, stock, created_at) "
                              "VALUES (1, 'Йогурт', 4500, 3, '2024-01-01 00:00:00')"));
    db.execute(QStringLiteral("INSERT INTO suppliers (id, name) VALUES (2, 'Молокозавод')"));
    steps.migrateTo(8);
    // One batch from the opening stock, one received with every detail filled in.
    db.execute(QStringLiteral("INSERT INTO documents (id, type) VALUES (4, 'receipt')"));
    // The second batch points at document 4 and supplier 2, created above. It fills every column
    // so the comparison after migration 9 shows none is lost. 7.5 of its 10 units are left.
    db.execute(
        QStringLiteral("INSERT INTO stock_batches (product_id, document_id, supplier_id, received_at, "
                       "cost_minor, qty, qty_left, expires_at, batch_number, series, vat_rate, vat_minor, "
                       "supplier_document) VALUES (1, 4, 2, '2024-02-01 09:00:00', 4700, 10, 7.5, "
                       "'2024-03-01', 'П-17', 'A', 20, 783, 'ТН-55')"));
    // One consumption row against batch 2, which the rebuild must keep.
    db.execute(QStringLiteral(
        "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, "
        "cost_minor, created_at) VALUES (2, 1, 'sale', 9, 2.5, 11750, '2024-02-02 10:00:00')"));
    // These snapshots are taken before migration 9, so the comparison afterwards covers every
    // column of every row.
    const auto batchesBefore = db.select(QStringLiteral("SELECT * FROM stock_batches ORDER BY id"));
    const auto consumptionBefore = db.select(QStringLiteral("SELECT * FROM stock_batch_consumption"));
    ASSERT_EQ(batchesBefore.size(), 2);

    steps.migrateTo(9);

    auto batchesAfter = db.select(QStringLiteral("SELECT * FROM stock_batches ORDER BY id"));
    ASSERT_EQ(batchesAfter.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // take removes the new product_name column from the row, so what remains must equal the
        // earlier row value for value.
        EXPECT_EQ(batchesAfter[i].take(QStringLiteral("product_name")).toString(), QStringLiteral("Йогурт"));
        EXPECT_EQ(batchesAfter[i], batchesBefore[i]);
    }
    EXPECT_EQ(db.select(QStringLiteral("SELECT * FROM stock_batch_consumption")), consumptionBefore);
    // Each index name is looked up in sqlite_master and must exist after migration 9.
    for (const char* index :
         {"idx_batches_product", "idx_batches_open", "idx_batches_expiry", "idx_consumption_ref"})
        EXPECT_TRUE(db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                              {QString::fromUtf8(index)})
                        .isValid())
            << index;

    // Migrating to the end and then switching foreign keys on means the deletion below runs under
    // the final schema's constraints.
    steps.migrateAll();
    db.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    db.execute(QStringLiteral("DELETE FROM products WHERE id = 1"));

    // Deleting the product keeps both batches. product_id becomes NULL, while product_name still
    // holds the name copied in migration 9.
    const auto orphans =
        db.select(QStringLiteral("SELECT product_id, product_name FROM stock_batches ORDER BY id"));
    ASSERT_EQ(orphans.size(), 2);
    for (const auto& batch : orphans) {
        EXPECT_FALSE(batch.value(QStringLiteral("product_id")).isValid());
        EXPECT_EQ(batch.value(QStringLiteral("product_name")).toString(), QStringLiteral("Йогурт"));
    }
    const auto consumption =
        db.select(QStringLiteral("SELECT batch_id, product_id FROM stock_batch_consumption"));
    ASSERT_EQ(consumption.size(), 1);
    // The consumption row still points at batch 2 but loses its product.
    EXPECT_EQ(consumption[0].value(QStringLiteral("batch_id")).toLongLong(), 2);
    EXPECT_FALSE(consumption[0].value(QStringLiteral("product_id")).isValid());
    // Row numbering goes on after the rebuild instead of reusing ids.
    db.execute(QStringLiteral("INSERT INTO stock_batches (qty, qty_left) VALUES (1, 1)"));
    // Two batches existed before, so an id of 3 shows the counter continued instead of starting
    // over.
    EXPECT_EQ(db.lastInsertId(), 3);
}

// The organisation details expected by expectFirstPlaces. The store is expected to take the same
// name.
struct Place
{
    QString name;
    QString fullName;
    QString inn;
    QString address;
};

// A failed ASSERT here returns only from this helper, not from the calling test, so the caller's
// later checks still run.
void expectFirstPlaces(MigrationSteps& steps, const Place& expected)
{
    auto& db = steps.db();
    const auto organizations = db.select(QStringLiteral("SELECT * FROM organizations"));
    ASSERT_EQ(organizations.size(), 1);
    const auto& organization = organizations[0];
    EXPECT_EQ(organization.value(QStringLiteral("id")).toLongLong(), 1);
    EXPECT_EQ(organization.value(QStringLiteral("name")).toString(), expected.name);
    EXPECT_EQ(organization.value(QStringLiteral("full_name")).toString(), expected.fullName);
    EXPECT_EQ(organization.value(QStringLiteral("inn")).toString(), expected.inn);
    EXPECT_EQ(organization.value(QStringLiteral("address")).toString(), expected.address);
    // The form is expected to be 'ip' in every case that calls this helper.
    EXPECT_EQ(organization.value(QStringLiteral("form")).toString(), QStringLiteral("ip"));

    const auto stores = db.select(QStringLiteral("SELECT id, organization_id, name, address FROM stores"));
    ASSERT_EQ(stores.size(), 1);
    // The store gets the organisation's short name but an empty address, even when the settings
    // carried an address.
    EXPECT_EQ(stores[0], (QVariantMap{{QStringLiteral("id"), 1},
                                      {QStringLiteral("organization_id"), 1},
                                      {QStringLiteral("name"), expected.name},
                                      {QStringLiteral("address"), QString()}}));
    const auto warehouses =
        db.select(QStringLiteral("SELECT id, store_id, name, is_default FROM warehouses"));
    ASSERT_EQ(warehouses.size(), 1);
    // Warehouse 1 belongs to store 1, is marked as the default, and has a fixed name.
    EXPECT_EQ(warehouses[0], (QVariantMap{{QStringLiteral("id"), 1},
                                          {QStringLiteral("store_id"), 1},
                                          {QStringLiteral("name"), QStringLiteral("Основной склад")},
                                          {QStringLiteral("is_default"), 1}}));
    const auto registers = db.select(QStringLiteral("SELECT id, store_id, name FROM cash_registers"));
    ASSERT_EQ(registers.size(), 1);
    EXPECT_EQ(registers[0], (QVariantMap{{QStringLiteral("id"), 1},
                                         {QStringLiteral("store_id"), 1},
                                         {QStringLiteral("name"), QStringLiteral("Касса 1")}}));
}

TEST(StoresMigration, NewDatabaseGetsTheDefaultShop)
{
    MigrationSteps steps;
    steps.migrateAll();
    // With no shop settings, the organisation gets a fixed default name and an empty full name,
    // tax number and address.
    expectFirstPlaces(steps, {QStringLiteral("Магазин"), QString(), QString(), QString()});
}

TEST(StoresMigration, FirstOrganisationAndStoreAreNamedFromTheShopsSettings)
{
    MigrationSteps steps;
    steps.migrateTo(9);
    // Four settings keys feed the organisation's name, full name, tax number and address; the
    // checks below expect them copied as written.
    steps.db().execute(
        QStringLiteral("INSERT INTO settings (key, value) VALUES ('shop_name', 'Лавка у дома'), "
                       "('legal_name', 'ИП Петров Пётр Петрович'), ('inn', '690123456789'), "
                       "('address', 'г. Тверь, ул. Советская, 1')"));

    steps.migrateTo(10);

    expectFirstPlaces(steps, {QStringLiteral("Лавка у дома"), QStringLiteral("ИП Петров Пётр Петрович"),
                              QStringLiteral("690123456789"), QStringLiteral("г. Тверь, ул. Советская, 1")});
}

TEST(StoresMigration, ExistingOrganisationGetsNoNewRows)
{
    MigrationSteps steps;
    steps.migrateTo(9);
    auto& db = steps.db();
    // A table created before migration 10, holding one row, stands for a shop that already set up
    // its organisation.
    db.execute(QStringLiteral(
        "CREATE TABLE organizations (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
        "full_name TEXT NOT NULL DEFAULT '', inn TEXT NOT NULL DEFAULT '', "
        "kpp TEXT NOT NULL DEFAULT '', ogrn TEXT NOT NULL DEFAULT '', "
        "address TEXT NOT NULL DEFAULT '', phone TEXT NOT NULL DEFAULT '', "
        "form TEXT NOT NULL DEFAULT 'ip', tax_regime TEXT NOT NULL DEFAULT '', "
        "archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1)))"));
    db.execute(QStringLiteral("INSERT INTO organizations (name, form) VALUES ('ООО «Ромашка»', 'ooo')"));
    db.execute(QStringLiteral("INSERT INTO settings (key, value) VALUES ('shop_name', 'Лавка у дома')"));

    steps.migrateTo(10);

    // The existing organisation is kept as it was. Because one exists, no store, warehouse,
    // register or employee-store link is created, and shop_name is ignored.
    const auto organizations = db.select(QStringLiteral("SELECT name FROM organizations"));
    ASSERT_EQ(organizations.size(), 1);
    EXPECT_EQ(organizations[0].value(QStringLiteral("name")).toString(), QStringLiteral("ООО «Ромашка»"));
    for (const char* table : {"stores", "warehouses", "cash_registers", "employee_stores"})
        EXPECT_EQ(steps.count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(table))), 0)
            << table;
}

TEST(StoresMigration, EarlierRowsBelongToTheFirstStoreWarehouseAndRegister)
{
    MigrationSteps steps;
    steps.migrateTo(9);
    auto& db = steps.db();
    // One row goes into each table that migration 10 gives a place column. The expense uses
    // category 1, seeded at version 8.
    db.execute(QStringLiteral("INSERT INTO employees (id, name, pin) VALUES (1, 'Анна', 'p')"));
    db.execute(QStringLiteral("INSERT INTO products (id, name) VALUES (1, 'Чай')"));
    db.execute(QStringLiteral("INSERT INTO shifts (id, employee_id) VALUES (1, 1)"));
    db.execute(QStringLiteral("INSERT INTO sales (id, total_minor, shift_id) VALUES (1, 100, 1)"));
    db.execute(QStringLiteral("INSERT INTO documents (id, type) VALUES (1, 'receipt')"));
    db.execute(QStringLiteral("INSERT INTO stock_movements (product_id, type, qty) VALUES (1, 'in', 2)"));
    db.execute(QStringLiteral("INSERT INTO stock_batches (product_id, qty, qty_left) VALUES (1, 2, 2)"));
    db.execute(QStringLiteral("INSERT INTO cash_movements (type, amount_minor) VALUES ('in', 500)"));
    db.execute(QStringLiteral("INSERT INTO expenses (category_id, amount_minor) VALUES (1, 700)"));

    steps.migrateTo(10);

    const QList<QPair<QString, QString>> placed = {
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
    // Each listed column of the single earlier row must be set to 1, the id of the first
    // organisation, store, warehouse or register.
    for (const auto& [table, column] : placed) {
        const auto rows = db.select(QStringLiteral("SELECT %1 AS place FROM %2").arg(column, table));
        ASSERT_EQ(rows.size(), 1) << table.toStdString();
        EXPECT_EQ(rows[0].value(QStringLiteral("place")).toLongLong(), 1) << table.toStdString();
    }
    // The stock journal's guard still holds for the columns it covers.
    EXPECT_EQ(
        vildo::test::failureOf([&] { db.execute(QStringLiteral("UPDATE stock_movements SET qty = 3")); }),
        QStringLiteral("Движения товара изменять нельзя"));
}

} // namespace
