/*
 * Checks what single schema migrations do to data that already exists. The cases are the audit log
 * rejecting edits and deletes, the backfill of earlier documents, the carry-over of whole-receipt
 * returns into return headers and lines, and opening stock batches built from product stock. Each
 * test uses MigrationSteps to stop the schema at a chosen version, inserts rows in that version's
 * shape, migrates one step further, and reads the result back. Text columns compared through
 * toString() accept both NULL and an empty string, while isValid() is used where NULL itself is
 * required.
 */
#include "data/db/migrations/m005_partial_returns.h"
#include "fixtures/migration_steps.h"

#include <gtest/gtest.h>

using vildo::db::SqliteError;
using vildo::test::failureOf;
using vildo::test::MigrationSteps;

namespace {

TEST(AuditLogMigration, RowsCanBeAddedButNeverChangedOrRemoved)
{
    MigrationSteps steps;
    steps.migrateAll();
    auto& db = steps.db();

    // The insert leaves reason, old_value and at to the table's own defaults, which the checks at
    // the end read back.
    db.run(QStringLiteral(
               "INSERT INTO audit_log (employee_name, action, entity, entity_id) VALUES (?, ?, ?, ?)"),
           {QStringLiteral("Анна"), QStringLiteral("product.created"), QStringLiteral("product"), 7});

    // failureOf yields the message of the error the statement raised. The schema rejects any
    // UPDATE and any DELETE on this table, each with its own message, so the single row stays as
    // inserted.
    EXPECT_EQ(failureOf([&] { db.execute(QStringLiteral("UPDATE audit_log SET reason = 'x'")); }),
              QStringLiteral("Журнал действий изменять нельзя"));
    EXPECT_EQ(failureOf([&] { db.execute(QStringLiteral("DELETE FROM audit_log")); }),
              QStringLiteral("Журнал действий удалять нельзя"));

    const auto rows = db.select(QStringLiteral("SELECT * FROM audit_log"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("reason")).toString(), QString());
    EXPECT_EQ(rows[0].value(QStringLiteral("old_value")).toString(), QString());
    // at is filled in by the table without being given, so it is never empty.
    EXPECT_FALSE(rows[0].value(QStringLiteral("at")).toString().isEmpty());
}

TEST(DocumentLifecycleMigration, EarlierDocumentsArePostedOnTheirCreationDay)
{
    MigrationSteps steps;
    steps.migrateTo(3);
    auto& db = steps.db();
    const QString created = QStringLiteral("2024-01-10 09:00:00");
    // The statuses include 'checked', which migration 4 is expected to turn into 'posted'.
    for (const char* status : {"posted", "draft", "cancelled", "corrected", "checked"})
        db.run(QStringLiteral("INSERT INTO documents (type, status, created_at) VALUES ('receipt', ?, ?)"),
               {QString::fromUtf8(status), created});

    steps.migrateTo(4);

    struct Expected
    {
        const char* status;
        bool dated;
    };
    // Rows come back in insert order. Only the first and the last, both posted after migration,
    // get a date, and that date is the creation time.
    const Expected expected[] = {
        {"posted", true}, {"draft", false}, {"cancelled", false}, {"corrected", false}, {"posted", true}};
    const auto rows = db.select(QStringLiteral("SELECT * FROM documents ORDER BY id"));
    ASSERT_EQ(rows.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto& row = rows[i];
        EXPECT_EQ(row.value(QStringLiteral("status")).toString(), QString::fromUtf8(expected[i].status));
        // A default QVariant is NULL, so draft, cancelled and corrected documents must have
        // neither a posting date nor a document date.
        const QVariant date = expected[i].dated ? QVariant(created) : QVariant();
        EXPECT_EQ(row.value(QStringLiteral("posted_at")), date);
        EXPECT_EQ(row.value(QStringLiteral("document_date")), date);
        EXPECT_EQ(row.value(QStringLiteral("number")).toString(), QString());
        EXPECT_EQ(row.value(QStringLiteral("cancel_reason")).toString(), QString());
        EXPECT_FALSE(row.value(QStringLiteral("parent_document_id")).isValid());
    }
    // Backfilled documents get no number, so the numbering table stays empty.
    EXPECT_EQ(steps.count(QStringLiteral("SELECT COUNT(*) FROM document_numbers")), 0);
}

class PartialReturnsMigration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Sales need an employee and a shift. SetUp creates employee 3 and shift 5 once, at
        // version 4, for addSale to point at.
        steps.migrateTo(4);
        auto& db = steps.db();
        db.execute(QStringLiteral("INSERT INTO employees (id, name, pin) VALUES (3, 'Анна', 'p')"));
        db.execute(QStringLiteral("INSERT INTO shifts (id, employee_id, opened_at) "
                                  "VALUES (5, 3, '2024-02-02 08:00:00')"));
    }

    // Returns the new sale's id. A non-null returnedAt marks the whole receipt as returned, which
    // is how schema version 4 stored a return.
    qint64 addSale(const QString& method, qint64 total, qint64 costTotal, const QVariant& returnedAt)
    {
        steps.db().run(QStringLiteral("INSERT INTO sales (total_minor, cost_total_minor, payment_method, "
                                      "employee_id, shift_id, returned_at, created_at) "
                                      "VALUES (?, ?, ?, 3, 5, ?, '2024-02-02 10:00:00')"),
                       {total, costTotal, method, returnedAt});
        return steps.db().lastInsertId();
    }

    // A default QVariant for productId stores the line with a NULL product_id.
    void addLine(qint64 saleId, const QVariant& productId, const QString& name, double qty, qint64 price,
                 qint64 cost)
    {
        steps.db().run(QStringLiteral("INSERT INTO sale_items (sale_id, product_id, name, qty, price_minor, "
                                      "cost_minor) VALUES (?, ?, ?, ?, ?, ?)"),
                       {saleId, productId, name, qty, price, cost});
    }

    MigrationSteps steps;
};

TEST_F(PartialReturnsMigration, WholeReceiptReturnBecomesOneReturnWithEveryLine)
{
    // Its lines add up to the header total: 2 × 8000 + 0.75 × 12000 = 16000 + 9000 = 25000.
    const qint64 returned =
        addSale(QStringLiteral("card"), 25000, 15000, QStringLiteral("2024-02-02 12:30:00"));
    addLine(returned, 11, QStringLiteral("Молоко"), 2, 8000, 5000);
    addLine(returned, QVariant(), QStringLiteral("Сыр весовой"), 0.75, 12000, 6667);
    // A sale with no returnedAt must get no return and keep a zero returned quantity.
    const qint64 kept = addSale(QStringLiteral("cash"), 500, 300, QVariant());
    addLine(kept, 12, QStringLiteral("Хлеб"), 1, 500, 300);

    steps.migrateTo(5);
    auto& db = steps.db();

    const auto returns = db.select(QStringLiteral("SELECT * FROM sale_returns"));
    ASSERT_EQ(returns.size(), 1);
    const auto& header = returns[0];
    // The header copies the sale's totals, payment method, employee and shift, and takes its time
    // from returned_at. It gets no number and a fixed reason text.
    EXPECT_EQ(header.value(QStringLiteral("sale_id")).toLongLong(), returned);
    EXPECT_EQ(header.value(QStringLiteral("number")).toString(), QString());
    EXPECT_EQ(header.value(QStringLiteral("total_minor")).toLongLong(), 25000);
    EXPECT_EQ(header.value(QStringLiteral("cost_total_minor")).toLongLong(), 15000);
    EXPECT_EQ(header.value(QStringLiteral("payment_method")).toString(), QStringLiteral("card"));
    EXPECT_EQ(header.value(QStringLiteral("reason")).toString(), QStringLiteral("Возврат чека целиком"));
    EXPECT_EQ(header.value(QStringLiteral("employee_id")).toLongLong(), 3);
    EXPECT_EQ(header.value(QStringLiteral("shift_id")).toLongLong(), 5);
    EXPECT_EQ(header.value(QStringLiteral("created_at")).toString(), QStringLiteral("2024-02-02 12:30:00"));

    // Each return line is joined to its sale line, so its quantity can be compared with what was
    // sold and with what the sale line now records as returned.
    const auto items =
        db.select(QStringLiteral("SELECT r.*, s.qty AS sold, s.returned_qty FROM sale_return_items r "
                                 "JOIN sale_items s ON s.id = r.sale_item_id ORDER BY r.id"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].value(QStringLiteral("product_id")).toLongLong(), 11);
    EXPECT_EQ(items[0].value(QStringLiteral("name")).toString(), QStringLiteral("Молоко"));
    EXPECT_EQ(items[0].value(QStringLiteral("price_minor")).toLongLong(), 8000);
    EXPECT_EQ(items[0].value(QStringLiteral("cost_minor")).toLongLong(), 5000);
    EXPECT_FALSE(items[1].value(QStringLiteral("product_id")).isValid());
    EXPECT_DOUBLE_EQ(items[1].value(QStringLiteral("qty")).toDouble(), 0.75);
    for (const auto& item : items) {
        EXPECT_EQ(item.value(QStringLiteral("return_id")), header.value(QStringLiteral("id")));
        // A whole-receipt return brings back every sold unit, so the return quantity, the sold
        // quantity and the sale line's returned_qty all match, the 0.75 included.
        EXPECT_DOUBLE_EQ(item.value(QStringLiteral("qty")).toDouble(),
                         item.value(QStringLiteral("sold")).toDouble());
        EXPECT_DOUBLE_EQ(item.value(QStringLiteral("returned_qty")).toDouble(),
                         item.value(QStringLiteral("sold")).toDouble());
    }
    EXPECT_EQ(steps.count(QStringLiteral("SELECT returned_qty FROM sale_items WHERE sale_id = ?"), {kept}),
              0);

    // A second pass finds the sale already carried over.
    vildo::db::M005PartialReturns().up(db);
    // up is called directly on the already migrated database, so these counts test that the
    // migration body itself skips sales it has carried over.
    EXPECT_EQ(steps.count(QStringLiteral("SELECT COUNT(*) FROM sale_returns")), 1);
    EXPECT_EQ(steps.count(QStringLiteral("SELECT COUNT(*) FROM sale_return_items")), 2);
}

TEST_F(PartialReturnsMigration, ReturnedLineWithoutQuantityStopsTheUpgrade)
{
    // A returned sale whose line has quantity 0 is data that migration 5 refuses to carry over.
    const qint64 sale = addSale(QStringLiteral("cash"), 0, 0, QStringLiteral("2024-02-02 12:30:00"));
    addLine(sale, 11, QStringLiteral("Молоко"), 0, 8000, 5000);

    // The error undoes migration 5 as a whole. The version stays 4, and neither the returned_qty
    // column nor the sale_returns table is left behind.
    EXPECT_THROW(steps.migrateAll(), SqliteError);

    EXPECT_EQ(steps.version(), 4);
    EXPECT_FALSE(steps.columns(QStringLiteral("sale_items")).contains(QStringLiteral("returned_qty")));
    EXPECT_FALSE(steps.db()
                     .scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sale_returns'"))
                     .isValid());
}

TEST(BatchesMigration, StockOnHandBecomesOneOpeningBatchPerProduct)
{
    MigrationSteps steps;
    steps.migrateTo(5);
    auto& db = steps.db();
    struct Product
    {
        const char* name;
        double stock;
        qint64 cost;
    };
    // Stocks of 5, 0, -2 and 2.5 cover positive, zero, negative and fractional amounts, and the
    // last product has a zero cost.
    const Product products[] = {
        {"Сахар", 5, 100}, {"Соль", 0, 40}, {"Перец", -2, 70}, {"Гвозди, кг", 2.5, 0}};
    for (const Product& product : products)
        db.run(QStringLiteral("INSERT INTO products (name, price_minor, cost_minor, stock, created_at) "
                              "VALUES (?, 999, ?, ?, '2023-05-06 07:08:09')"),
               {QString::fromUtf8(product.name), product.cost, product.stock});

    steps.migrateTo(6);

    const auto batches = db.select(QStringLiteral("SELECT * FROM stock_batches ORDER BY id"));
    // Only positive stock becomes a batch. Product ids follow insert order, so products 1 (stock
    // 5) and 4 (stock 2.5) get one, while stocks 0 and -2 get none.
    ASSERT_EQ(batches.size(), 2);
    const struct
    {
        qint64 productId;
        double qty;
        qint64 cost;
    } expected[] = {{1, 5, 100}, {4, 2.5, 0}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& batch = batches[i];
        EXPECT_EQ(batch.value(QStringLiteral("product_id")).toLongLong(), expected[i].productId);
        EXPECT_DOUBLE_EQ(batch.value(QStringLiteral("qty")).toDouble(), expected[i].qty);
        EXPECT_DOUBLE_EQ(batch.value(QStringLiteral("qty_left")).toDouble(), expected[i].qty);
        EXPECT_EQ(batch.value(QStringLiteral("cost_minor")).toLongLong(), expected[i].cost);
        // The batch takes the product's created_at as its receipt time and a fixed label as its
        // batch number. Document, supplier, expiry and series stay empty.
        EXPECT_EQ(batch.value(QStringLiteral("received_at")).toString(),
                  QStringLiteral("2023-05-06 07:08:09"));
        EXPECT_EQ(batch.value(QStringLiteral("batch_number")).toString(),
                  QStringLiteral("Начальный остаток"));
        EXPECT_FALSE(batch.value(QStringLiteral("document_id")).isValid());
        EXPECT_FALSE(batch.value(QStringLiteral("supplier_id")).isValid());
        EXPECT_FALSE(batch.value(QStringLiteral("expires_at")).isValid());
        EXPECT_EQ(batch.value(QStringLiteral("series")).toString(), QString());
    }
    // steps.count is used for any single integer result, here the average cost. It starts equal to
    // cost_minor on every product, 100 for product 1.
    EXPECT_EQ(steps.count(QStringLiteral("SELECT COUNT(*) FROM products WHERE avg_cost_minor <> cost_minor")),
              0);
    EXPECT_EQ(steps.count(QStringLiteral("SELECT avg_cost_minor FROM products WHERE id = 1")), 100);
    EXPECT_EQ(steps.count(QStringLiteral("SELECT COUNT(*) FROM products WHERE track_batches <> 0 "
                                         "OR shelf_life_days IS NOT NULL")),
              0);
    // With no setting present, migration 6 writes 'average' as the costing method.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'costing_method'")).toString(),
              QStringLiteral("average"));
}

TEST(BatchesMigration, KeepsTheCostingMethodTheShopChose)
{
    MigrationSteps steps;
    steps.migrateTo(5);
    // A costing method set before migration 6 must survive it rather than be replaced by the
    // default.
    steps.db().execute(QStringLiteral("INSERT INTO settings (key, value) VALUES ('costing_method', 'fifo')"));

    steps.migrateAll();

    EXPECT_EQ(steps.db()
                  .scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'costing_method'"))
                  .toString(),
              QStringLiteral("fifo"));
}

} // namespace
