/*
 * Checks the step-by-step schema migrations and the final schema of the shop database. Most tests
 * build a database with MigrationSteps and stop at one version with migrateTo. They insert rows
 * the later migration must carry over, then step one version further and read back the back-filled
 * values. They also check CHECK constraints by comparing the exact error text that failureOf
 * returns. currentShape and namesOf compare the whole migrated schema against sqlite_master, table
 * by table and column by column. The first-generation tests write a legacy database file and let
 * MigrationRunner bring it to the final version in one run.
 */
#include "data/db/migration.h"
#include "data/db/migrations/m012_discounts_and_split_payment.h"
#include "fixtures/legacy_database.h"
#include "fixtures/migration_steps.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

using vildo::db::fingerprintOf;
using vildo::test::failureOf;
using vildo::test::MigrationSteps;

namespace {

// Splits on spaces and drops empty pieces, so a doubled space or a space at the seam of two
// adjacent literals adds no empty name. A missing space at such a seam fuses two names:
// "old_value" "new_value" without the trailing space would give "old_valuenew_value".
QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A freshly migrated database must hold a single tax profile with neutral defaults. It must also
// hold the five dated tax parameters, each with a checksum derived from its code, value and start
// day.
TEST(TaxMigration, NewDatabaseHasOneProfileAndTheDatedParameters)
{
    MigrationSteps steps;
    steps.migrateAll();
    auto& db = steps.db();

    // SELECT * returns every column, so the whole-map comparison also fails if a column is added
    // or renamed. configured_at and updated_at are expected to be NULL, which reads back as an
    // invalid QVariant.
    const auto profiles = db.select(QStringLiteral("SELECT * FROM tax_profile"));
    ASSERT_EQ(profiles.size(), 1);
    EXPECT_EQ(profiles[0], (QVariantMap{{QStringLiteral("id"), 1},
                                        {QStringLiteral("business_form"), QStringLiteral("ip")},
                                        {QStringLiteral("tax_regime"), QStringLiteral("none")},
                                        {QStringLiteral("has_employees"), 0},
                                        {QStringLiteral("region_code"), QString()},
                                        {QStringLiteral("configured_at"), QVariant()},
                                        {QStringLiteral("updated_at"), QVariant()}}));
    // The CHECK on id keeps the table at one row. A second row cannot carry id 1, so the insert is
    // rejected, and failureOf's message is compared word for word.
    EXPECT_EQ(failureOf([&] { db.execute(QStringLiteral("INSERT INTO tax_profile DEFAULT VALUES")); }),
              QStringLiteral("CHECK constraint failed: id = 1"));

    // Expected content of one tax_configs row. The literals are UTF-8 and pass through
    // QString::fromUtf8 before comparison because the source and note texts are Cyrillic.
    struct Parameter
    {
        const char* code;
        const char* value;
        const char* source;
        const char* note;
    };
    // The array order must match ORDER BY id, that is, the order in which the migration inserts
    // the parameters. psn_income_limit is held in minor units, as its note states.
    const Parameter parameters[] = {
        {"usn_income_rate", "6", "НК РФ, ст. 346.20 п. 1",
         "Базовая ставка УСН «Доходы». Регион может снизить до 1 % — уточните ставку своего региона у "
         "бухгалтера."},
        {"usn_expense_rate", "15", "НК РФ, ст. 346.20 п. 2",
         "Базовая ставка УСН «Доходы минус расходы». Регион может снизить до 5 %."},
        {"usn_min_tax_rate", "1", "НК РФ, ст. 346.18 п. 6",
         "Минимальный налог от доходов при УСН «Доходы минус расходы»."},
        {"psn_income_limit", "6000000000", "НК РФ, ст. 346.45 п. 6",
         "Лимит доходов по всем патентам, в копейках (60 млн ₽). При превышении право на патент теряется "
         "с "
         "начала периода."},
        {"usn_employee_reduction_limit", "50", "НК РФ, ст. 346.21 п. 3.1",
         "С работниками налог УСН «Доходы» уменьшается на взносы не более чем наполовину; ИП без работников "
         "— "
         "без ограничения."},
    };
    const auto rows = db.select(QStringLiteral("SELECT * FROM tax_configs ORDER BY id"));
    // Checked with ASSERT first so the index loop below cannot read past the end of parameters.
    ASSERT_EQ(rows.size(), int(std::size(parameters)));
    // Anchored at both ends, so a longer digest or uppercase hex digits fail the match.
    const QRegularExpression sixteenHexDigits(QStringLiteral("^[0-9a-f]{16}$"));
    for (int i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const Parameter& expected = parameters[i];
        // Tags each failure with the parameter code, since one loop checks all five rows.
        SCOPED_TRACE(expected.code);
        EXPECT_EQ(row.value(QStringLiteral("code")).toString(), QString::fromUtf8(expected.code));
        EXPECT_EQ(row.value(QStringLiteral("value")).toString(), QString::fromUtf8(expected.value));
        // All five rows share one start day and are open-ended: a NULL valid_to reads back as an
        // invalid QVariant.
        EXPECT_EQ(row.value(QStringLiteral("valid_from")).toString(), QStringLiteral("2026-01-01"));
        EXPECT_FALSE(row.value(QStringLiteral("valid_to")).isValid());
        EXPECT_EQ(row.value(QStringLiteral("source")).toString(), QString::fromUtf8(expected.source));
        EXPECT_EQ(row.value(QStringLiteral("note")).toString(), QString::fromUtf8(expected.note));
        // Only its presence is required, because the test does not fix when the row was checked.
        EXPECT_FALSE(row.value(QStringLiteral("checked_at")).toString().isEmpty());
        const QString checksum = row.value(QStringLiteral("checksum")).toString();
        EXPECT_TRUE(sixteenHexDigits.match(checksum).hasMatch()) << checksum.toStdString();
        // Recomputes the checksum with fingerprintOf over "code=value@start day". For example,
        // code usn_income_rate with value 6 gives "usn_income_rate=6@" followed by the start day.
        // The fixed constant after the loop pins fingerprintOf itself, so a change on both sides
        // cannot pass unnoticed.
        EXPECT_EQ(checksum, fingerprintOf(QStringLiteral("%1=%2@2026-01-01")
                                              .arg(QString::fromUtf8(expected.code),
                                                   QString::fromUtf8(expected.value))));
    }
    // Worked out by hand from the SHA-1 of "usn_income_rate=6@2026-01-01".
    EXPECT_EQ(rows[0].value(QStringLiteral("checksum")).toString(), QStringLiteral("4cfcf3d77966af5d"));
}

// A shop that already has its own tax_configs table and a row for one code keeps that row.
// Migration 11 only adds the parameters that are missing.
TEST(TaxMigration, ParameterTheShopAlreadyHasIsKept)
{
    MigrationSteps steps;
    // Stopping at version 10 means the table created below already exists when migration 11 runs.
    steps.migrateTo(10);
    auto& db = steps.db();
    // Same columns as the migrated table in currentShape. checksum and note default to empty
    // strings, which is why the kept row's checksum is expected to be empty afterwards.
    db.execute(
        QStringLiteral("CREATE TABLE tax_configs (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT NOT NULL, "
                       "value TEXT NOT NULL, valid_from TEXT NOT NULL, valid_to TEXT, "
                       "source TEXT NOT NULL DEFAULT '', checked_at TEXT NOT NULL DEFAULT (datetime('now')), "
                       "checksum TEXT NOT NULL DEFAULT '', note TEXT NOT NULL DEFAULT '')"));
    // Only code, value and valid_from are given; every other column takes its default.
    db.execute(QStringLiteral("INSERT INTO tax_configs (code, value, valid_from) "
                              "VALUES ('usn_income_rate', '4', '2025-01-01')"));

    // Migration 11 has to cope both with an existing table and with a code that is already
    // present.
    steps.migrateTo(11);

    const auto own =
        db.select(QStringLiteral("SELECT value, checksum FROM tax_configs WHERE code = 'usn_income_rate'"));
    ASSERT_EQ(own.size(), 1);
    // Value 4 is not replaced by the default 6, and the checksum keeps its empty default, so the
    // row was not rewritten.
    EXPECT_EQ(own[0].value(QStringLiteral("value")).toString(), QStringLiteral("4"));
    EXPECT_EQ(own[0].value(QStringLiteral("checksum")).toString(), QString());
    // One kept row plus the four parameters the shop lacked gives 5. The existing code was skipped
    // rather than duplicated.
    EXPECT_EQ(steps.count(QStringLiteral("SELECT COUNT(*) FROM tax_configs")), 5);
    // The profile row is still created even though the parameter table existed beforehand.
    EXPECT_EQ(steps.count(QStringLiteral("SELECT COUNT(*) FROM tax_profile")), 1);
}

// Migration 12 adds cash_minor and cashless_minor and back-fills them from payment_method. A cash
// sale puts its whole total in cash_minor; card and transfer sales put it in cashless_minor.
TEST(SplitPaymentMigration, EarlierSalesArePaidWhollyByTheirMethod)
{
    MigrationSteps steps;
    steps.migrateTo(11);
    auto& db = steps.db();
    // One earlier sale: its payment method, its total and the split expected after the back-fill.
    struct Case
    {
        const char* method;
        qint64 total;
        qint64 cash;
        qint64 cashless;
    };
    // transfer shows that methods other than card also count as cashless. The zero-total cash sale
    // must still end up as 0 on both sides.
    const Case cases[] = {
        {"card", 1000, 0, 1000},
        {"cash", 1000, 1000, 0},
        {"transfer", 250, 0, 250},
        {"cash", 0, 0, 0},
    };
    // Inserted at version 11, before the split columns exist, so only the method and the total are
    // set.
    for (const Case& c : cases)
        db.run(QStringLiteral("INSERT INTO sales (payment_method, total_minor) VALUES (?, ?)"),
               {QString::fromUtf8(c.method), c.total});

    steps.migrateTo(12);

    const auto rows =
        db.select(QStringLiteral("SELECT cash_minor, cashless_minor, discount_minor FROM sales ORDER BY id"));
    ASSERT_EQ(rows.size(), int(std::size(cases)));
    for (int i = 0; i < rows.size(); ++i) {
        // Traces by row index, since the rows have nothing more distinctive.
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].value(QStringLiteral("cash_minor")).toLongLong(), cases[i].cash);
        EXPECT_EQ(rows[i].value(QStringLiteral("cashless_minor")).toLongLong(), cases[i].cashless);
        // discount_minor, also added by migration 12, starts at 0 for earlier sales.
        EXPECT_EQ(rows[i].value(QStringLiteral("discount_minor")).toLongLong(), 0);
    }

    // A sale that already carries a split keeps it when the back-fill runs again.
    db.execute(
        QStringLiteral("UPDATE sales SET payment_method = 'mixed', cash_minor = 300, cashless_minor = 700 "
                       "WHERE id = 1"));
    // Calls the migration's up() a second time, directly and outside the runner, on a database
    // already at version 12. The call must complete without overwriting the 300/700 split just
    // written for sale 1.
    vildo::db::M012DiscountsAndSplitPayment().up(db);
    // steps.count reads the single integer the query returns, so here it serves to read one column
    // value.
    EXPECT_EQ(steps.count(QStringLiteral("SELECT cash_minor FROM sales WHERE id = 1")), 300);
    EXPECT_EQ(steps.count(QStringLiteral("SELECT cashless_minor FROM sales WHERE id = 1")), 700);
}

// Migration 13 writes the customers_enabled setting. With no prior setting it becomes 0; a value
// the shop already stored, 1, is left as it is.
TEST(CustomersMigration, CustomerAccountsStartSwitchedOffUnlessTheShopChose)
{
    // before is the setting written ahead of migration 13, where nullptr means no setting at all;
    // after is the value expected once migration 13 has run.
    const struct
    {
        const char* before;
        const char* after;
    } cases[] = {{nullptr, "0"}, {"1", "1"}};
    for (const auto& c : cases) {
        // Traces by the expected value, which differs between the two cases.
        SCOPED_TRACE(c.after);
        // A fresh database for each case, so the first case really has no setting and the second
        // case's insert cannot collide with an earlier one.
        MigrationSteps steps;
        steps.migrateTo(12);
        auto& db = steps.db();
        if (c.before)
            db.run(QStringLiteral("INSERT INTO settings (key, value) VALUES ('customers_enabled', ?)"),
                   {QString::fromUtf8(c.before)});
        // An earlier sale, used to check how the new sales columns fill existing rows.
        db.execute(QStringLiteral("INSERT INTO sales (total_minor) VALUES (500)"));

        steps.migrateTo(13);

        EXPECT_EQ(db.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'customers_enabled'"))
                      .toString(),
                  QString::fromUtf8(c.after));
        const auto sale = db.select(QStringLiteral("SELECT customer_id, credit_minor FROM sales"));
        ASSERT_EQ(sale.size(), 1);
        // Sales made before customers existed keep a NULL customer_id and start with credit_minor
        // at 0.
        EXPECT_FALSE(sale[0].value(QStringLiteral("customer_id")).isValid());
        EXPECT_EQ(sale[0].value(QStringLiteral("credit_minor")).toLongLong(), 0);
    }
}

// Checks the CHECK constraints on the customer tables in the final schema.
TEST(CustomersMigration, CustomerRowsAreChecked)
{
    MigrationSteps steps;
    steps.migrateAll();
    auto& db = steps.db();
    // 101 is the first value past the allowed 0..100 range of discount_percent.
    EXPECT_EQ(failureOf([&] {
                  db.execute(
                      QStringLiteral("INSERT INTO customers (name, discount_percent) VALUES ('Ира', 101)"));
              }),
              QStringLiteral("CHECK constraint failed: discount_percent >= 0 AND discount_percent <= 100"));
    // Creates customer 1, so the payment below refers to an existing customer and fails only on
    // its amount.
    db.execute(QStringLiteral("INSERT INTO customers (name) VALUES ('Ира')"));
    // An amount of 0 fails the strictly positive check; any amount of 1 or more passes it.
    EXPECT_EQ(failureOf([&] {
                  db.execute(QStringLiteral(
                      "INSERT INTO customer_payments (customer_id, amount_minor) VALUES (1, 0)"));
              }),
              QStringLiteral("CHECK constraint failed: amount_minor > 0"));
}

// Migration 14 adds document links and received quantities. Earlier documents must get NULL links,
// and earlier lines must start with nothing received.
TEST(WarehouseDocumentsMigration, EarlierDocumentsHaveNoLinksAndNothingReceived)
{
    MigrationSteps steps;
    steps.migrateTo(13);
    auto& db = steps.db();
    // A receipt and one four-unit line, inserted at version 13 before the new columns exist.
    db.execute(QStringLiteral("INSERT INTO documents (id, type) VALUES (1, 'receipt')"));
    db.execute(QStringLiteral("INSERT INTO document_items (document_id, name, qty) VALUES (1, 'Чай', 4)"));

    steps.migrateTo(14);

    const auto document =
        db.select(QStringLiteral("SELECT target_warehouse_id, source_document_id FROM documents"));
    ASSERT_EQ(document.size(), 1);
    EXPECT_FALSE(document[0].value(QStringLiteral("target_warehouse_id")).isValid());
    EXPECT_FALSE(document[0].value(QStringLiteral("source_document_id")).isValid());
    // received_qty starts at 0, not at the 4 on the line.
    EXPECT_EQ(steps.count(QStringLiteral("SELECT received_qty FROM document_items")), 0);
}

// Migration 15 adds scale codes, the fractional flag and line amounts. Earlier products and
// earlier sale lines must keep their old meaning.
TEST(WeighedGoodsMigration, EarlierGoodsAreCountedWithoutScaleCodesAndEarlierLinesKeepTheirPrice)
{
    MigrationSteps steps;
    steps.migrateTo(14);
    auto& db = steps.db();
    db.execute(QStringLiteral("INSERT INTO products (id, name, unit) VALUES (1, 'Сыр', 'кг')"));
    db.execute(QStringLiteral("INSERT INTO sales (id, total_minor) VALUES (1, 22500)"));
    // 0.5 × 45000 = 22500, which matches the sale total, yet amount_minor is expected to stay NULL
    // rather than be filled in from qty × price.
    db.execute(QStringLiteral(
        "INSERT INTO sale_items (sale_id, product_id, name, qty, price_minor) VALUES (1, 1, 'Сыр', 0.5, 45000)"));

    steps.migrateTo(15);

    const auto product = db.select(QStringLiteral("SELECT scale_code, fractional FROM products"));
    ASSERT_EQ(product.size(), 1);
    EXPECT_FALSE(product[0].value(QStringLiteral("scale_code")).isValid());
    // fractional is 0 even though the unit is a weight unit, so the migration does not derive it
    // from unit.
    EXPECT_EQ(product[0].value(QStringLiteral("fractional")).toInt(), 0);
    EXPECT_FALSE(db.scalar(QStringLiteral("SELECT amount_minor FROM sale_items")).isValid());
    // fractional is a 0/1 flag, so 2 is rejected.
    EXPECT_EQ(failureOf([&] { db.execute(QStringLiteral("UPDATE products SET fractional = 2")); }),
              QStringLiteral("CHECK constraint failed: fractional IN (0, 1)"));
    // amount_minor may be NULL, as on earlier lines, or any value of 0 or more; −1 breaks the
    // check.
    EXPECT_EQ(failureOf([&] { db.execute(QStringLiteral("UPDATE sale_items SET amount_minor = -1")); }),
              QStringLiteral("CHECK constraint failed: amount_minor IS NULL OR amount_minor >= 0"));
}

// Each table's columns in the order of its last full definition followed by the columns added later.
const std::map<QString, QStringList>& currentShape()
{
    // Built once, on the first call. std::map sorts its QString keys in the same order as SQLite's
    // ORDER BY name for these lowercase ASCII names. '_' sorts before letters on both sides, so
    // customer_payments comes before customers.
    static const std::map<QString, QStringList> shape = {
        {QStringLiteral("audit_log"),
         words("id at employee_id employee_name action entity entity_id old_value "
               "new_value reason document_id device chain_hash")},
        {QStringLiteral("cash_movements"),
         words("id type amount_minor note employee_id shift_id ref_type ref_id "
               "created_at amount store_id")},
        {QStringLiteral("cash_registers"), words("id store_id name kkt_serial archived")},
        {QStringLiteral("customer_payments"),
         words("id customer_id kind amount_minor method note employee_id "
               "shift_id paid_at created_at amount")},
        {QStringLiteral("customers"), words("id name phone inn address discount_percent credit_limit_minor "
                                            "bonus_minor note archived created_at card_code")},
        {QStringLiteral("document_items"),
         words("id document_id product_id name qty cost_minor price_minor cost price received_qty "
               "batch_number expires_on vat_rate vat_minor zone")},
        {QStringLiteral("document_numbers"), words("prefix year last_number")},
        {QStringLiteral("documents"),
         words("id type note total_minor status supplier_id created_at total number external_number "
               "document_date author_id posted_at cancelled_at cancelled_by cancel_reason parent_document_id "
               "due_date store_id warehouse_id target_warehouse_id source_document_id")},
        {QStringLiteral("employee_stores"), words("employee_id store_id")},
        {QStringLiteral("employees"), words("id name pin role permissions archived created_at")},
        {QStringLiteral("expense_categories"), words("id code name archived")},
        {QStringLiteral("expenses"), words("id category_id amount_minor spent_at payment_method supplier_id "
                                           "counterparty document_number attachment_path note employee_id "
                                           "created_at amount store_id")},
        {QStringLiteral("integrity_issues"), words("id kind details detected_at resolved_at")},
        {QStringLiteral("organizations"),
         words("id name full_name inn kpp ogrn address phone form tax_regime archived")},
        {QStringLiteral("patents"), words("id name number valid_from valid_to cost_minor archived")},
        {QStringLiteral("product_prices"),
         words("id product_id kind price_minor starts_at applied_at employee_id "
               "reason created_at price")},
        {QStringLiteral("products"), words("id name barcode sku category unit price_minor cost_minor stock "
                                           "min_stock archived created_at price "
                                           "cost avg_cost_minor track_batches shelf_life_days "
                                           "wholesale_price_minor min_price_minor max_stock "
                                           "manufacturer country storage_place updated_at organization_id "
                                           "scale_code fractional")},
        {QStringLiteral("sale_items"),
         words("id sale_id product_id name price_minor cost_minor qty price cost "
               "returned_qty discount_minor discount_reason amount_minor")},
        {QStringLiteral("sale_return_items"),
         words("id return_id sale_item_id product_id name qty price_minor cost_minor")},
        {QStringLiteral("sale_returns"),
         words("id sale_id number total_minor cost_total_minor payment_method "
               "reason employee_id shift_id created_at total credit_minor")},
        {QStringLiteral("sales"), words("id total_minor cost_total_minor payment_method paid_minor "
                                        "change_due_minor employee_id shift_id "
                                        "returned_at created_at total cost_total paid change_due store_id "
                                        "cash_register_id discount_minor "
                                        "cash_minor cashless_minor customer_id credit_minor")},
        {QStringLiteral("schema_migrations"), words("version name fingerprint applied_at")},
        {QStringLiteral("settings"), words("key value")},
        {QStringLiteral("shifts"),
         words("id employee_id opened_at closed_at opening_cash_minor counted_cash_minor "
               "expected_cash_minor difference_minor comment closed_by store_id "
               "cash_register_id")},
        {QStringLiteral("stock_batch_consumption"),
         words("id batch_id product_id ref_type ref_id qty cost_minor created_at")},
        {QStringLiteral("stock_batches"),
         words("id product_id product_name document_id supplier_id received_at cost_minor qty qty_left "
               "expires_at "
               "batch_number series vat_rate vat_minor supplier_document cost warehouse_id")},
        {QStringLiteral("stock_movements"),
         words("id product_id product_name type qty reason ref_type ref_id "
               "created_at warehouse_id")},
        {QStringLiteral("stores"), words("id organization_id name address archived")},
        {QStringLiteral("supplier_goods"), words("supplier_id kind key product_id supplier_name updated_at")},
        {QStringLiteral("supplier_payments"),
         words("id supplier_id document_id kind amount_minor method note "
               "employee_id paid_at created_at amount")},
        {QStringLiteral("suppliers"),
         words("id name phone note archived created_at full_name inn kpp ogrn legal_address actual_address "
               "bank_name bank_bik bank_account correspondent_account contact_person email contract_number "
               "contract_date payment_days credit_limit_minor")},
        {QStringLiteral("tax_configs"),
         words("id code value valid_from valid_to source checked_at checksum note")},
        {QStringLiteral("tax_payments"), words("id kind amount_minor paid_at note created_at amount")},
        {QStringLiteral("tax_profile"),
         words("id business_form tax_regime has_employees region_code configured_at updated_at")},
        {QStringLiteral("warehouses"), words("id store_id name is_default archived")},
    };
    return shape;
}

// Lists the schema objects of one sqlite_master type, sorted by name. SQLite's internal objects
// whose names start with sqlite_ are left out, such as sqlite_sequence for AUTOINCREMENT tables
// and automatic indexes.
QStringList namesOf(MigrationSteps& steps, const char* type)
{
    QStringList names;
    for (const auto& row : steps.db().select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? "
                                                            "AND name NOT LIKE 'sqlite_%' ORDER BY name"),
                                             {QString::fromUtf8(type)}))
        names << row.value(QStringLiteral("name")).toString();
    return names;
}

// Pins the whole final schema: the exact table list, each table's column order, the exact trigger
// list, and a required set of indexes.
TEST(CurrentSchema, NewDatabaseHasEveryTableWithItsColumnsInOrder)
{
    MigrationSteps steps;
    steps.migrateAll();
    // The final schema version after all migrations is 19.
    EXPECT_EQ(steps.version(), 19);

    QStringList expectedTables;
    for (const auto& [table, columns] : currentShape())
        expectedTables << table;
    // Exact equality, so an extra table fails the test just as a missing one does.
    EXPECT_EQ(namesOf(steps, "table"), expectedTables);
    for (const auto& [table, columns] : currentShape())
        EXPECT_EQ(steps.columns(table), columns) << table.toStdString();

    // The trigger list is exact and sorted by name.
    EXPECT_EQ(namesOf(steps, "trigger"),
              words("audit_log_no_delete audit_log_no_update stock_movements_no_delete "
                    "stock_movements_no_edit"));
    // Only containment is checked, so the database may hold more indexes than these.
    const QStringList laterIndexes = words(
        "idx_audit_at idx_audit_action idx_audit_entity idx_documents_status idx_documents_number "
        "idx_sale_returns_sale idx_sale_returns_created idx_sale_return_items_return idx_batches_product "
        "idx_batches_open idx_batches_expiry idx_consumption_ref idx_supplier_payments_supplier "
        "idx_documents_supplier idx_expenses_spent idx_expenses_category idx_product_prices_product "
        "idx_product_prices_pending idx_sales_store idx_documents_warehouse idx_stock_movements_warehouse "
        "idx_tax_configs_code idx_customers_phone idx_customer_payments_customer idx_sales_customer "
        "idx_documents_source idx_products_scale_code idx_supplier_goods_product idx_customers_card_code");
    const QStringList indexes = namesOf(steps, "index");
    for (const QString& index : laterIndexes)
        EXPECT_TRUE(indexes.contains(index)) << index.toStdString();
}

// Each listed migration has exactly one schema_migrations row with its name, and a fingerprint
// equal to fingerprintOf of its fixed descriptor text.
TEST(CurrentSchema, RegistryRecordsEachMigrationByNameAndFingerprint)
{
    MigrationSteps steps;
    steps.migrateAll();
    const struct
    {
        int version;
        const char* name;
        const char* fingerprintText;
    } expected[] = {
        {4, "document_lifecycle", "m004:documents.number+document_date+author+posted+cancelled+parent"},
        {5, "partial_returns", "m005:sale_returns+sale_return_items+returned_qty"},
        {6, "batches_and_costing", "m006:stock_batches+avg_cost+batch_consumption"},
        {7, "suppliers_and_payables", "m007:supplier_requisites+supplier_payments+payment_terms"},
        {8, "expenses_and_price_history", "m008:expenses+expense_categories+product_prices"},
        {9, "batch_history_survives_delete", "m009:stock_batches.product_id_nullable+product_name"},
        {10, "stores_and_warehouses", "m010:organizations+stores+warehouses+cash_registers"},
        {11, "tax_module_foundation", "m011:tax_profile+tax_configs+patents+contributions"},
        {12, "discounts_and_split_payment", "m012:sale_items.discount+sales.cash_cashless"},
        {13, "customers_and_credit_sales", "m013:customers+customer_payments+sales.customer_id"},
        {14, "warehouse_documents", "m014:transfer+order+internal_use+links"},
        {15, "weighed_goods", "m015:scale_code+fractional+sale_amount"},
    };
    for (const auto& migration : expected) {
        SCOPED_TRACE(migration.version);
        const auto rows = steps.db().select(
            QStringLiteral("SELECT name, fingerprint FROM schema_migrations WHERE version = ?"),
            {migration.version});
        // ASSERT stops the iteration before rows[0] is read from an empty result.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].value(QStringLiteral("name")).toString(), QString::fromUtf8(migration.name));
        EXPECT_EQ(rows[0].value(QStringLiteral("fingerprint")).toString(),
                  fingerprintOf(QString::fromUtf8(migration.fingerprintText)));
    }
    // Version 3 is checked by name only.
    EXPECT_EQ(
        steps.db().scalar(QStringLiteral("SELECT name FROM schema_migrations WHERE version = 3")).toString(),
        QStringLiteral("audit_log"));
}

// A shop that used the first program generation keeps its history through every migration.
TEST(FirstGenerationUpgrade, CarriesTheShopsHistoryIntoTheCurrentSchema)
{
    // A fresh temporary directory holds the legacy database file.
    vildo::test::TempDir dir;
    const QString path = dir.path(QStringLiteral("old.db"));
    // Writes the legacy database with the fixture's default options, in contrast to the false
    // passed in the next test.
    vildo::test::writeFirstGenerationDatabase(path);
    vildo::db::Connection db(path);
    // Runs every pending migration on the legacy file in one call.
    vildo::db::MigrationRunner(db, {}).run();
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 19);

    // Sale 2 was returned whole; sale 1 was not.
    const auto returns = db.select(QStringLiteral("SELECT * FROM sale_returns"));
    ASSERT_EQ(returns.size(), 1);
    // The whole return of sale 2 becomes a single sale_returns row carrying the sale's total,
    // cost, card method and the time of the return.
    EXPECT_EQ(returns[0].value(QStringLiteral("sale_id")).toLongLong(), 2);
    EXPECT_EQ(returns[0].value(QStringLiteral("total_minor")).toLongLong(), 100);
    EXPECT_EQ(returns[0].value(QStringLiteral("cost_total_minor")).toLongLong(), 50);
    EXPECT_EQ(returns[0].value(QStringLiteral("payment_method")).toString(), QStringLiteral("card"));
    EXPECT_EQ(returns[0].value(QStringLiteral("created_at")).toString(),
              QStringLiteral("2024-05-02 09:00:00"));
    // The join on sale_item_id ties each return line to the sold line whose returned_qty was set.
    const auto returnedLines = db.select(QStringLiteral("SELECT r.name, r.qty, r.price_minor, s.returned_qty "
                                                        "FROM sale_return_items r JOIN sale_items s "
                                                        "ON s.id = r.sale_item_id"));
    ASSERT_EQ(returnedLines.size(), 1);
    EXPECT_EQ(returnedLines[0].value(QStringLiteral("name")).toString(), QStringLiteral("Хлеб"));
    EXPECT_DOUBLE_EQ(returnedLines[0].value(QStringLiteral("returned_qty")).toDouble(), 1);
    EXPECT_EQ(returnedLines[0].value(QStringLiteral("price_minor")).toLongLong(), 100);
    // Sale 1 was not returned, so its line keeps returned_qty 0.
    EXPECT_DOUBLE_EQ(
        db.scalar(QStringLiteral("SELECT returned_qty FROM sale_items WHERE sale_id = 1")).toDouble(), 0);

    // Split of the earlier payments.
    const auto sales = db.select(QStringLiteral("SELECT cash_minor, cashless_minor FROM sales ORDER BY id"));
    ASSERT_EQ(sales.size(), 2);
    // Same back-fill rule as in the split-payment test: the cash sale's whole 2469 goes to
    // cash_minor, and the card sale's 100 goes to cashless_minor.
    EXPECT_EQ(sales[0],
              (QVariantMap{{QStringLiteral("cash_minor"), 2469}, {QStringLiteral("cashless_minor"), 0}}));
    EXPECT_EQ(sales[1],
              (QVariantMap{{QStringLiteral("cash_minor"), 0}, {QStringLiteral("cashless_minor"), 100}}));

    // Opening batches for the products on hand, named after them, in warehouse 1.
    const auto batches =
        db.select(QStringLiteral("SELECT product_id, product_name, qty, qty_left, cost_minor, "
                                 "received_at, warehouse_id FROM stock_batches ORDER BY id"));
    // Only two batches, although four products get a price below: products 2 and 4 receive no
    // opening batch.
    ASSERT_EQ(batches.size(), 2);
    EXPECT_EQ(batches[0], (QVariantMap{{QStringLiteral("product_id"), 1},
                                       {QStringLiteral("product_name"), QStringLiteral("Молоко")},
                                       {QStringLiteral("qty"), 5.0},
                                       {QStringLiteral("qty_left"), 5.0},
                                       {QStringLiteral("cost_minor"), 13},
                                       {QStringLiteral("received_at"), QStringLiteral("2024-04-01 10:00:00")},
                                       {QStringLiteral("warehouse_id"), 1}}));
    EXPECT_EQ(batches[1], (QVariantMap{{QStringLiteral("product_id"), 3},
                                       {QStringLiteral("product_name"), QStringLiteral("Сыр")},
                                       {QStringLiteral("qty"), 2.5},
                                       {QStringLiteral("qty_left"), 2.5},
                                       {QStringLiteral("cost_minor"), 6000},
                                       {QStringLiteral("received_at"), QStringLiteral("2024-04-02 10:00:00")},
                                       {QStringLiteral("warehouse_id"), 1}}));

    // Price history from the converted prices.
    QList<qint64> prices;
    for (const auto& row :
         db.select(QStringLiteral("SELECT price_minor FROM product_prices ORDER BY product_id")))
        prices << row.value(QStringLiteral("price_minor")).toLongLong();
    // One price row per product, read in product_id order.
    EXPECT_EQ(prices, (QList<qint64>{1235, 100, 10000, 5000}));

    // The receipt from the supplier is posted and due on its day; the draft write-off is untouched.
    const auto documents = db.select(QStringLiteral("SELECT status, posted_at, document_date, due_date "
                                                    "FROM documents ORDER BY id"));
    ASSERT_EQ(documents.size(), 2);
    const QString receiptDay = QStringLiteral("2024-04-05 10:00:00");
    // The receipt's single day fills posted_at, document_date and due_date alike.
    EXPECT_EQ(documents[0], (QVariantMap{{QStringLiteral("status"), QStringLiteral("posted")},
                                         {QStringLiteral("posted_at"), receiptDay},
                                         {QStringLiteral("document_date"), receiptDay},
                                         {QStringLiteral("due_date"), receiptDay}}));
    // The draft keeps NULL in all three date columns.
    EXPECT_EQ(documents[1], (QVariantMap{{QStringLiteral("status"), QStringLiteral("draft")},
                                         {QStringLiteral("posted_at"), QVariant()},
                                         {QStringLiteral("document_date"), QVariant()},
                                         {QStringLiteral("due_date"), QVariant()}}));

    // The first organisation and store carry the shop's own name and requisites.
    const auto organization =
        db.select(QStringLiteral("SELECT name, full_name, inn, address FROM organizations"));
    ASSERT_EQ(organization.size(), 1);
    // The organization row is compared in full, so an extra or missing requisite column in the
    // result fails too.
    EXPECT_EQ(organization[0],
              (QVariantMap{{QStringLiteral("name"), QStringLiteral("Ромашка")},
                           {QStringLiteral("full_name"), QStringLiteral("ИП Иванов Иван Иванович")},
                           {QStringLiteral("inn"), QStringLiteral("770123456789")},
                           {QStringLiteral("address"), QStringLiteral("Москва")}}));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT name FROM stores WHERE id = 1")).toString(),
              QStringLiteral("Ромашка"));

    // Ordered by key, so index 0 is costing_method and index 1 is customers_enabled.
    const auto settings =
        db.select(QStringLiteral("SELECT key, value FROM settings "
                                 "WHERE key IN ('costing_method', 'customers_enabled') ORDER BY key"));
    ASSERT_EQ(settings.size(), 2);
    EXPECT_EQ(settings[0].value(QStringLiteral("value")).toString(), QStringLiteral("average"));
    // customers_enabled starts at 0 here as well, because the legacy database had no such setting.
    EXPECT_EQ(settings[1].value(QStringLiteral("value")).toString(), QStringLiteral("0"));
    // Same five tax parameters as a freshly created database.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM tax_configs")).toInt(), 5);
}

// The oldest legacy layout must also reach version 19, with fewer rows carried over.
TEST(FirstGenerationUpgrade, OldestDatabaseWithoutLaterColumnsReachesTheCurrentSchema)
{
    vildo::test::TempDir dir;
    const QString path = dir.path(QStringLiteral("oldest.db"));
    // The false argument makes the fixture write the older layout that the checks below rely on.
    vildo::test::writeFirstGenerationDatabase(path, false);
    vildo::db::Connection db(path);
    vildo::db::MigrationRunner(db, {}).run();

    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 19);
    // No sale_returns rows are created from this layout.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM sale_returns")).toInt(), 0);
    // The two opening batches are still created.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM stock_batches")).toInt(), 2);
    // A receipt whose supplier the oldest schema could not record has no due date.
    EXPECT_FALSE(db.scalar(QStringLiteral("SELECT due_date FROM documents WHERE id = 1")).isValid());
    // The first organization still takes the shop's name.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT name FROM organizations WHERE id = 1")).toString(),
              QStringLiteral("Ромашка"));
}

} // namespace
