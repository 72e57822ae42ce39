/*
 * Tests BatchBooks, which keeps stock as batches. Receiving creates a batch with a quantity left.
 * Issuing drains batches oldest first and writes consumption rows under a reference type and id.
 * Cancelling an issue or withdrawing a receipt writes offsetting rows, and each product row keeps
 * a cached average cost. The fixture opens a DatabaseService in a temporary directory, and one
 * FixedClock is shared by the database options and the books, so timestamps are predictable and
 * tests can move time. Helpers read and write tables directly, both to build edge cases and to
 * check results without relying on the books' own queries.
 */
#include "core/errors.h"
#include "core/period.h"
#include "data/db/sqlite.h"
#include "data/repositories/batch_books.h"
#include "data/services/database_service.h"
#include "fixtures/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vildo;

namespace {

// Converts through Money::fromRubles, so rubles(12.34) is 1234 minor units, as the receipt test
// checks.
Money rubles(double rubles)
{
    return Money::fromRubles(rubles);
}

// The books over a database of their own, with no repository around them.
struct BatchBooksTest : ::testing::Test
{
    // Members are initialised in declaration order, so dir and clock must stay above database,
    // whose initialiser reads both. Destruction runs in reverse, so the database closes before the
    // directory goes away.
    test::TempDir dir;
    // Time only moves when a test calls set. The same pointer goes to the database options and to
    // the books, so stamps written by either agree.
    std::shared_ptr<FixedClock> clock =
        std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0)));
    // The immediately invoked lambda builds the options in place. It captures this, which works
    // only because dir and clock are already constructed.
    std::unique_ptr<DatabaseService> database =
        DatabaseService::open(dir.path(QStringLiteral("data")), [this] {
            DatabaseOptions o;
            o.homeFolder = dir.path(QStringLiteral("home"));
            o.initialAdminPin = QStringLiteral("2793");
            o.clock = clock;
            return o;
        }());
    // The connection is fetched through the lambda on each use rather than being stored. This
    // member must follow database, because the lambda dereferences it.
    BatchBooks books{[this]() -> db::Connection& { return database->connection(); }, clock};

    db::Connection& db() { return database->connection(); }

    // cost_minor is the product's own cost, used only when there are no batches and no cached
    // average. avg_cost_minor seeds the cached average. The name and price are fixed because no
    // test reads them.
    qint64 addProduct(qint64 costMinor = 0, qint64 avgCostMinor = 0)
    {
        db().run(QStringLiteral("INSERT INTO products (name, price_minor, cost_minor, avg_cost_minor) "
                                "VALUES (?, ?, ?, ?)"),
                 {QStringLiteral("Молоко"), 9900, costMinor, avgCostMinor});
        return db().lastInsertId();
    }
    // Only updates an existing row. Once the costing_method row is deleted, this changes nothing.
    void setMethod(const QString& name)
    {
        db().run(QStringLiteral("UPDATE settings SET value = ? WHERE key = 'costing_method'"), {name});
    }
    // The column name is spliced into the SQL text, not bound, so callers pass fixed column names
    // only. A missing row or NULL column comes back as a null QVariant.
    QVariant batchValue(const QString& column, qint64 batchId)
    {
        return db().scalar(QStringLiteral("SELECT ") + column +
                               QStringLiteral(" FROM stock_batches WHERE id = ?"),
                           {batchId});
    }
    double qtyLeft(qint64 batchId) { return batchValue(QStringLiteral("qty_left"), batchId).toDouble(); }
    qint64 cachedAverage(qint64 productId)
    {
        return db()
            .scalar(QStringLiteral("SELECT avg_cost_minor FROM products WHERE id = ?"), {productId})
            .toLongLong();
    }
    // The table name is spliced into the SQL text in the same way as the column in batchValue.
    qint64 count(const QString& table)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }
    // Consumption rows as "batch:qty@cost" in the order they were written.
    QStringList consumption(const QString& refType, qint64 refId)
    {
        QStringList rows;
        for (const QVariantMap& row :
             db().select(QStringLiteral("SELECT batch_id, qty, cost_minor FROM stock_batch_consumption "
                                        "WHERE ref_type = ? AND ref_id = ? ORDER BY id"),
                         {refType, refId}))
            rows << QStringLiteral("%1:%2@%3")
                        .arg(row.value(QStringLiteral("batch_id")).toLongLong())
                        .arg(row.value(QStringLiteral("qty")).toDouble())
                        .arg(row.value(QStringLiteral("cost_minor")).toLongLong());
        return rows;
    }
};

} // namespace
// The setting is read on every call, not cached. Only the exact lowercase "fifo" selects FIFO.
// Upper case, an empty value and a missing row all fall back to average.
TEST_F(BatchBooksTest, MethodIsReadFromSettingsEveryTime)
{
    EXPECT_EQ(books.method(), CostingMethod::average); // what a new database holds
    setMethod(QStringLiteral("fifo"));
    EXPECT_EQ(books.method(), CostingMethod::fifo);
    setMethod(QStringLiteral("FIFO"));
    EXPECT_EQ(books.method(), CostingMethod::average);
    setMethod(QStringLiteral(""));
    EXPECT_EQ(books.method(), CostingMethod::average);
    db().run(QStringLiteral("DELETE FROM settings WHERE key = 'costing_method'"));
    EXPECT_EQ(books.method(), CostingMethod::average);
}

// Both methods drain the same batches in the same order. Only the charge differs. FIFO charges 3 ×
// 1000 + 1 × 1200 = 4200, and 4200 / 4 = 1050 per unit. Average charges 4 × 1125 = 4500.
// Afterwards the cached average is recomputed from what is still open: 4 left at 1200, so 1200.
TEST_F(BatchBooksTest, IssueConsumesOldestFirstAndCostsByMethod)
{
    struct Case
    {
        const char* method;
        qint64 total;
        qint64 unit;
    };
    // Average is read before the issue: (3 × 1000 + 5 × 1200) / 8 = 1125.
    for (const Case& c : {Case{"fifo", 4200, 1050}, Case{"average", 4500, 1125}}) {
        SCOPED_TRACE(c.method);
        setMethod(QString::fromLatin1(c.method));
        const qint64 product = addProduct();
        const qint64 first = books.receive(rubles(10.00), product, 3);
        const qint64 second = books.receive(rubles(12.00), product, 5);

        // Adding the product id to the reference keeps the two loop passes' consumption rows
        // apart, because each pass adds a new product.
        const CostOfGoods cost = books.issue(product, 77 + product, QStringLiteral("sale"), 4);

        EXPECT_EQ(cost.totalMoney.minor(), c.total);
        EXPECT_EQ(cost.unitCostMoney.minor(), c.unit);
        EXPECT_EQ(qtyLeft(first), 0.0);
        EXPECT_EQ(qtyLeft(second), 4.0);
        // The batches' own costs are recorded under both methods.
        EXPECT_EQ(
            consumption(QStringLiteral("sale"), 77 + product),
            (QStringList{QStringLiteral("%1:3@1000").arg(first), QStringLiteral("%1:1@1200").arg(second)}));
        EXPECT_EQ(cachedAverage(product), 1200);
        EXPECT_EQ(books.averageCost(product).minor(), 1200);
    }
}

// The batches are inserted as late, earlyA, earlyB, and then received_at is rewritten so that late
// is newest. earlyA and earlyB share a timestamp, so their ids break the tie. An issue of 2 takes
// earlyA and earlyB: 2.00 + 3.00 = 5.00. batchesOf lists the batches in the same order.
TEST_F(BatchBooksTest, BatchOrderIsReceivedTimeThenId)
{
    setMethod(QStringLiteral("fifo"));
    const qint64 product = addProduct();
    const qint64 late = books.receive(rubles(1.00), product, 1);
    const qint64 earlyA = books.receive(rubles(2.00), product, 1);
    const qint64 earlyB = books.receive(rubles(3.00), product, 1);
    db().run(QStringLiteral("UPDATE stock_batches SET received_at = ? WHERE id = ?"),
             {QStringLiteral("2024-04-02 10:00:00"), late});
    db().run(QStringLiteral("UPDATE stock_batches SET received_at = ? WHERE id IN (?, ?)"),
             {QStringLiteral("2024-04-01 10:00:00"), earlyA, earlyB});

    EXPECT_EQ(books.issue(product, 1, QStringLiteral("document"), 2).totalMoney, rubles(5.00));
    EXPECT_EQ(consumption(QStringLiteral("document"), 1),
              (QStringList{QStringLiteral("%1:1@200").arg(earlyA), QStringLiteral("%1:1@300").arg(earlyB)}));

    QList<qint64> listed;
    for (const Batch& batch : books.batchesOf(product))
        listed << batch.id;
    EXPECT_EQ(listed, (QList<qint64>{earlyA, earlyB, late}));
}

TEST_F(BatchBooksTest, ShortageIsCostedAtTheAverageReadBeforeConsuming)
{
    struct Case
    {
        const char* method;
        qint64 total;
    };
    for (const Case& c : {Case{"fifo", 5000}, Case{"average", 5000}}) {
        SCOPED_TRACE(c.method);
        setMethod(QString::fromLatin1(c.method));
        const qint64 product = addProduct();
        const qint64 batch = books.receive(rubles(5.00), product, 4);
        // A cached average that differs from the batches: once they are drained it is all that is left,
        // so reading the average after consuming would price the shortage at 7.00.
        db().run(QStringLiteral("UPDATE products SET avg_cost_minor = 700 WHERE id = ?"), {product});

        // Asks for 10 when only 4 are in stock. The 4 present are consumed and recorded. All 10
        // are priced at the 500 read before consuming, so 5000 under either method.
        const CostOfGoods cost = books.issue(product, product, QStringLiteral("sale"), 10);

        EXPECT_EQ(cost.totalMoney.minor(), c.total);
        EXPECT_EQ(cost.unitCostMoney.minor(), 500);
        EXPECT_EQ(qtyLeft(batch), 0.0); // never negative
        EXPECT_EQ(consumption(QStringLiteral("sale"), product),
                  QStringList{QStringLiteral("%1:4@500").arg(batch)});
    }
}

TEST_F(BatchBooksTest, WithoutBatchesTheCachedAverageThenTheProductCostPrices)
{
    // No batches and no cached average: the product's own cost.
    const qint64 fresh = addProduct(/*costMinor=*/250);
    for (const char* method : {"fifo", "average"}) {
        SCOPED_TRACE(method);
        setMethod(QString::fromLatin1(method));
        // With no batches, both methods price 3 × 250 = 750 and write no consumption rows.
        const CostOfGoods cost = books.issue(fresh, 1, QStringLiteral("sale"), 3);
        EXPECT_EQ(cost.totalMoney.minor(), 750);
        EXPECT_EQ(cost.unitCostMoney.minor(), 250);
    }
    EXPECT_EQ(count(QStringLiteral("stock_batch_consumption")), 0);

    // The last average outlives the batches that made it.
    const qint64 product = addProduct(/*costMinor=*/100);
    books.receive(rubles(3.00), product, 2);
    books.receive(rubles(5.00), product, 2);
    // (2 × 300 + 2 × 500) / 4 = 400. The product's own cost of 100 plays no part once batches
    // exist.
    EXPECT_EQ(cachedAverage(product), 400);
    // This drains every batch. The cached average is not reset, so later pricing still uses 400.
    books.issue(product, 2, QStringLiteral("sale"), 4);
    EXPECT_EQ(cachedAverage(product), 400);
    EXPECT_EQ(books.averageCost(product).minor(), 400);

    // An unknown product id yields zero rather than an error.
    EXPECT_EQ(books.averageCost(999999), Money::zero());
}

TEST_F(BatchBooksTest, RoundingOfBatchPartsAndUnitCost)
{
    struct Case
    {
        const char* name;
        QList<std::pair<qint64, double>> batches; // cost in kopecks, quantity
        double issued;
        qint64 total;
        qint64 unit;
    };
    const QList<Case> cases = {
        // 0.5 × 1 kopeck rounds up in each batch: 1 + 1, not round(0.5 + 0.5) = 1.
        {"each part rounded on its own", {{1, 0.5}, {1, 0.5}}, 1.0, 2, 2},
        // 5 kopecks over 2 units: 2.5 rounds away from zero.
        {"unit cost half rounds up", {{2, 1}, {3, 1}}, 2.0, 5, 3},
        {"fractional quantity", {{1999, 0.333}}, 0.333, 666, 2000},
    };
    // FIFO is set so each unit is charged at its own batch's cost, which is what the rounding
    // cases rely on.
    setMethod(QStringLiteral("fifo"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 product = addProduct();
        for (const auto& [cost, qty] : c.batches)
            books.receive(Money::fromMinor(cost), product, qty);
        const CostOfGoods cost = books.issue(product, product, QStringLiteral("sale"), c.issued);
        EXPECT_EQ(cost.totalMoney.minor(), c.total);
        EXPECT_EQ(cost.unitCostMoney.minor(), c.unit);
    }
}

// The cached average is set apart from the batch cost so that any refresh would show.
TEST_F(BatchBooksTest, IssueOfNothingChangesNothing)
{
    const qint64 product = addProduct();
    const qint64 batch = books.receive(rubles(2.00), product, 5);
    db().run(QStringLiteral("UPDATE products SET avg_cost_minor = 123 WHERE id = ?"), {product});

    // Zero, negative and NaN quantities return CostOfGoods::zero with no writes. Infinity instead
    // throws std::invalid_argument, also before any write, as the checks below show.
    for (double quantity : {0.0, -1.0, std::nan("")}) {
        SCOPED_TRACE(quantity);
        EXPECT_EQ(books.issue(product, 1, QStringLiteral("sale"), quantity), CostOfGoods::zero());
    }
    EXPECT_THROW(books.issue(product, 1, QStringLiteral("sale"), std::numeric_limits<double>::infinity()),
                 std::invalid_argument);
    EXPECT_EQ(qtyLeft(batch), 5.0);
    EXPECT_EQ(count(QStringLiteral("stock_batch_consumption")), 0);
    EXPECT_EQ(cachedAverage(product), 123); // not even refreshed
}

TEST_F(BatchBooksTest, ReceiveWritesOneOpenBatchAndRefreshesTheAverage)
{
    db().run(QStringLiteral("INSERT INTO suppliers (name) VALUES (?)"), {QStringLiteral("ООО Ромашка")});
    const qint64 supplier = db().lastInsertId();
    db().run(QStringLiteral("INSERT INTO documents (type) VALUES ('receipt')"));
    const qint64 document = db().lastInsertId();
    const qint64 product = addProduct(/*costMinor=*/100);

    const qint64 plain = books.receive(rubles(10.00), product, 1);
    // The arguments are cost, product, quantity, batch number, document and supplier. The plain
    // receipt above leaves the last three unset.
    const qint64 full = books.receive(rubles(12.34), product, 2.5, QStringLiteral("П-7"), document, supplier);

    const QVariantMap row =
        db().select(QStringLiteral("SELECT * FROM stock_batches WHERE id = ?"), {full}).first();
    EXPECT_EQ(row.value(QStringLiteral("product_id")).toLongLong(), product);
    EXPECT_EQ(row.value(QStringLiteral("document_id")).toLongLong(), document);
    EXPECT_EQ(row.value(QStringLiteral("supplier_id")).toLongLong(), supplier);
    EXPECT_EQ(row.value(QStringLiteral("cost_minor")).toLongLong(), 1234);
    EXPECT_EQ(row.value(QStringLiteral("qty")).toDouble(), 2.5);
    EXPECT_EQ(row.value(QStringLiteral("qty_left")).toDouble(), 2.5);
    EXPECT_TRUE(row.value(QStringLiteral("expires_at")).isNull());
    EXPECT_EQ(row.value(QStringLiteral("batch_number")).toString(), QStringLiteral("П-7"));
    // An unset supplier document and an unset batch number are stored as empty strings, whereas an
    // unset document, supplier or expiry is NULL.
    EXPECT_EQ(row.value(QStringLiteral("supplier_document")).toString(), QStringLiteral(""));
    EXPECT_TRUE(batchValue(QStringLiteral("document_id"), plain).isNull());
    EXPECT_TRUE(batchValue(QStringLiteral("supplier_id"), plain).isNull());
    EXPECT_EQ(batchValue(QStringLiteral("batch_number"), plain).toString(), QStringLiteral(""));
    // (1 × 1000 + 2.5 × 1234) / 3.5 = 1167.14
    EXPECT_EQ(cachedAverage(product), 1167);

    const QList<Batch> batches = books.batchesOf(product);
    ASSERT_EQ(batches.size(), 2);
    // A batch without a supplier reports an empty supplier name. The batches come back in receipt
    // order.
    EXPECT_EQ(batches[0].supplierName, QStringLiteral(""));
    EXPECT_EQ(batches[1].supplierName, QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(batches[1].costMoney, rubles(12.34));
    EXPECT_EQ(batches[1].quantityLeft, 2.5);
}

// Every quantity that is not a finite positive number, including infinity, is refused with the
// same UserError before anything is written. Contrast issue, which throws std::invalid_argument
// for infinity.
TEST_F(BatchBooksTest, ReceiveRefusesQuantitiesThatAreNotPositiveNumbers)
{
    const qint64 product = addProduct();
    for (double quantity : {0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(quantity);
        try {
            books.receive(rubles(1.00), product, quantity);
            ADD_FAILURE() << "accepted";
        } catch (const UserError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Количество поступления должно быть больше нуля"));
        }
    }
    EXPECT_EQ(count(QStringLiteral("stock_batches")), 0);
}

TEST_F(BatchBooksTest, CustomerReturnBecomesABatchOfItsOwn)
{
    const qint64 product = addProduct(/*costMinor=*/100);
    // A zero quantity writes no batch and leaves the cached average at 0, not at the product's
    // cost.
    books.receiveReturn(product, rubles(3.00), 0);
    EXPECT_EQ(count(QStringLiteral("stock_batches")), 0);
    EXPECT_EQ(cachedAverage(product), 0);

    // A positive return becomes a normal open batch priced at the given cost, with no supplier.
    // The average becomes 300, ignoring the product's own cost of 100.
    books.receiveReturn(product, rubles(3.00), 2);
    const QList<Batch> batches = books.batchesOf(product);
    ASSERT_EQ(batches.size(), 1);
    EXPECT_EQ(batches[0].batchNumber, QStringLiteral("Возврат покупателя"));
    EXPECT_EQ(batches[0].costMoney, rubles(3.00));
    EXPECT_EQ(batches[0].quantity, 2.0);
    EXPECT_EQ(batches[0].quantityLeft, 2.0);
    EXPECT_TRUE(batchValue(QStringLiteral("supplier_id"), batches[0].id).isNull());
    EXPECT_EQ(cachedAverage(product), 300);
}

// Traced quantities: first goes 3 → 0 through document 7 and back to 3 on its return. Second goes
// 5 → 4 through document 7, → 3 through sale 8, and back to 4. The offset rows use ref_type
// "document_cancel" with the same id and negative quantities at each batch's cost.
TEST_F(BatchBooksTest, ReturnedConsumptionGoesBackIntoItsOwnBatches)
{
    setMethod(QStringLiteral("fifo"));
    const qint64 product = addProduct();
    const qint64 first = books.receive(rubles(10.00), product, 3);
    const qint64 second = books.receive(rubles(12.00), product, 5);
    const CostOfGoods before = books.issue(product, 7, QStringLiteral("document"), 4);
    books.issue(product, 8, QStringLiteral("sale"), 1); // another reference stays consumed

    books.returnConsumption(QStringLiteral("document"), 7);

    EXPECT_EQ(qtyLeft(first), 3.0);
    EXPECT_EQ(qtyLeft(second), 4.0);
    // Each batch's history still adds up: the rows of the cancelled issue are offset, not removed.
    EXPECT_EQ(
        consumption(QStringLiteral("document_cancel"), 7),
        (QStringList{QStringLiteral("%1:-3@1000").arg(first), QStringLiteral("%1:-1@1200").arg(second)}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT created_at FROM stock_batch_consumption WHERE ref_type = ?"),
                          {QStringLiteral("document_cancel")}),
              QVariant(Period::formatForSql(clock->now())));
    // Average, value and the next FIFO issue agree with the stock as it is again.
    EXPECT_EQ(cachedAverage(product), 1114); // 7800 / 7
    EXPECT_EQ(books.stockValue().minor(), 3 * 1000 + 4 * 1200);
    // Because the quantities and costs are fully restored, an equal issue costs exactly what the
    // cancelled one did.
    EXPECT_EQ(books.issue(product, 9, QStringLiteral("document"), 4), before);
}

// Consumption is oldest first: sale 1 drains older (2), and sale 2 takes 1 from received, leaving
// 4. While any of the document's goods are out, withdrawReceived returns false and writes nothing.
TEST_F(BatchBooksTest, WithdrawingReceivedBatchesOnlyWhileNothingHasLeft)
{
    const qint64 product = addProduct();
    db().run(QStringLiteral("INSERT INTO documents (type) VALUES ('receipt')"));
    const qint64 document = db().lastInsertId();
    const qint64 older = books.receive(rubles(10.00), product, 2);
    const qint64 received = books.receive(rubles(20.00), product, 5, {}, document);

    // Only goods of the older batch have left: the document's batch is whole.
    books.issue(product, 1, QStringLiteral("sale"), 2);
    books.issue(product, 2, QStringLiteral("sale"), 1);
    EXPECT_FALSE(books.withdrawReceived(document));
    EXPECT_EQ(qtyLeft(received), 4.0);
    EXPECT_TRUE(consumption(QStringLiteral("document_cancel"), document).isEmpty());

    // Returning sale 2 makes the batch whole again. Withdrawal then sets qty_left to 0 and writes
    // one "document_cancel" row for the full 5.
    books.returnConsumption(QStringLiteral("sale"), 2);
    ASSERT_TRUE(books.withdrawReceived(document));
    EXPECT_EQ(qtyLeft(received), 0.0);
    EXPECT_EQ(qtyLeft(older), 0.0);
    EXPECT_EQ(consumption(QStringLiteral("document_cancel"), document),
              QStringList{QStringLiteral("%1:5@2000").arg(received)});
    EXPECT_EQ(books.stockValue(), Money::zero());
    // Nothing open any more: the last known average stays.
    EXPECT_EQ(cachedAverage(product), 2000);
    // A document that received nothing has nothing to withdraw.
    EXPECT_TRUE(books.withdrawReceived(document + 1));
}

// Each open batch's value is rounded separately: 3 × 1000 = 3000, plus 0.5 × 1 rounded up to 1,
// giving 3001. The batch whose qty_left is 0 adds nothing.
TEST_F(BatchBooksTest, StockValueCountsOpenBatchesOnly)
{
    const qint64 a = addProduct();
    const qint64 b = addProduct();
    books.receive(rubles(10.00), a, 3);
    books.receive(Money::fromMinor(1), b, 0.5); // half a kopeck
    const qint64 drained = books.receive(rubles(50.00), b, 1);
    db().run(QStringLiteral("UPDATE stock_batches SET qty_left = 0 WHERE id = ?"), {drained});

    EXPECT_EQ(books.stockValue().minor(), 3001);
}

TEST_F(BatchBooksTest, StockValueRoundsEachBatchAndLeavesOutArchivedAndDeletedGoods)
{
    const qint64 cheese = addProduct();
    const qint64 sausage = addProduct();
    // 1.125 × 818.27 = 920.55375 and 3.7 × 107.49 = 397.713: each batch rounds on its own.
    books.receive(Money::fromMinor(81827), cheese, 1.125);
    books.receive(Money::fromMinor(10749), cheese, 3.7);
    // 0.333 × 771.75 = 256.99275, which rounds to 25699 minor units.
    books.receive(Money::fromMinor(77175), sausage, 0.333);
    const qint64 archived = addProduct();
    books.receive(rubles(100.00), archived, 2);
    db().run(QStringLiteral("UPDATE products SET archived = 1 WHERE id = ?"), {archived});
    const qint64 deleted = addProduct();
    books.receive(rubles(100.00), deleted, 2);
    // Unlinking the batches from their product stands in the test's sense for a deleted product.
    // Such batches are left out, as are those of an archived product.
    db().run(QStringLiteral("UPDATE stock_batches SET product_id = NULL WHERE product_id = ?"), {deleted});

    Money batches;
    for (const qint64 product : {cheese, sausage}) {
        for (const Batch& batch : books.batchesOf(product))
            batches = batches + batch.valueMoney();
    }
    EXPECT_EQ(batches.minor(), 92055 + 39771 + 25699);
    EXPECT_EQ(books.stockValue(), batches);

    // holdings has one entry per counted product, with quantity and rounded value summed over that
    // product's open batches.
    const QHash<qint64, StockHolding> held = books.holdings();
    EXPECT_EQ(held.keys().size(), 2);
    EXPECT_DOUBLE_EQ(held.value(cheese).quantity, 4.825);
    EXPECT_EQ(held.value(cheese).valueMoney.minor(), 92055 + 39771);
    // The average is reckoned as the cached one is: from the unrounded value.
    EXPECT_EQ(held.value(cheese).averageMoney(), Money::fromMinor(cachedAverage(cheese)));
    // A holding with no quantity has no average.
    EXPECT_EQ(StockHolding{}.averageMoney(), std::nullopt);
}

// The clock is moved an hour before each operation, so each case can look just after one step.
// Trace: 3 at 10.00, minus 2, plus 5 at 12.00, which makes 6 worth 7000 (7000 / 6 rounds to 1167).
// An issue of 4 leaves 2 × 1200. Its return gives 6 again. A receipt of 1 at 20.00 gives 7 worth
// 9000 (9000 / 7 rounds to 1286), and its withdrawal gives 6.
TEST_F(BatchBooksTest, HoldingsOfAPastMomentAreTheBatchesAsTheyStoodThen)
{
    setMethod(QStringLiteral("fifo"));
    const qint64 product = addProduct();
    const QDateTime start = clock->now();
    // Hours are offset from the fixture's start time, not from the clock's current value.
    auto at = [&](int hour) { return start.addSecs(hour * 3600); };

    clock->set(at(1));
    books.receive(rubles(10.00), product, 3);
    clock->set(at(2));
    books.issue(product, 1, QStringLiteral("sale"), 2);
    clock->set(at(3));
    books.receive(rubles(12.00), product, 5);
    clock->set(at(4));
    books.issue(product, 2, QStringLiteral("document"), 4); // 1 at 10.00, 3 at 12.00
    clock->set(at(5));
    books.returnConsumption(QStringLiteral("document"), 2);
    clock->set(at(6));
    db().run(QStringLiteral("INSERT INTO documents (type) VALUES ('receipt')"));
    const qint64 document = db().lastInsertId();
    books.receive(rubles(20.00), product, 1, {}, document);
    clock->set(at(7));
    ASSERT_TRUE(books.withdrawReceived(document));
    clock->set(at(8));

    struct Case
    {
        QDateTime moment;
        double quantity;
        qint64 valueMinor;
        qint64 averageMinor;
    };
    const Case cases[] = {
        {at(1), 0, 0, 0}, // a batch received at the moment itself is not yet there
        {at(1).addSecs(1), 3, 3000, 1000},
        {at(2).addSecs(1), 1, 1000, 1000},
        {at(3).addSecs(1), 6, 7000, 1167},
        {at(4).addSecs(1), 2, 2400, 1200},
        {at(5).addSecs(1), 6, 7000, 1167},
        {at(6).addSecs(1), 7, 9000, 1286},
        {at(7).addSecs(1), 6, 7000, 1167},
        {at(9), 6, 7000, 1167},
    };
    for (const Case& c : cases) {
        const StockHolding held = books.holdings(c.moment).value(product);
        EXPECT_DOUBLE_EQ(held.quantity, c.quantity) << c.moment.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(held.valueMoney.minor(), c.valueMinor) << c.moment.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(held.averageMoney().value_or(Money()).minor(), c.averageMinor)
            << c.moment.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(books.stockValue(c.moment), held.valueMoney);
    }
    // Now, reckoned back from the batches' history, is the batches as they are.
    EXPECT_EQ(books.holdings(at(8).addSecs(-1)).value(product).valueMoney, books.stockValue());
}

TEST_F(BatchBooksTest, ExpiringHoldsOpenBatchesWithinThirtyDaysAndThosePast)
{
    const qint64 product = addProduct();
    const QDateTime now = clock->now();
    // Receives 5 units, then overwrites expires_at and qty_left directly. nullopt binds a null
    // QVariant, which stores NULL.
    auto batchExpiring = [&](const std::optional<QDateTime>& expiresAt, double left) {
        const qint64 id = books.receive(rubles(1.00), product, 5);
        db().run(QStringLiteral("UPDATE stock_batches SET expires_at = ?, qty_left = ? WHERE id = ?"),
                 {expiresAt ? QVariant(Period::formatForSql(*expiresAt)) : QVariant(), left, id});
        return id;
    };
    const qint64 inTenDays = batchExpiring(now.addDays(10), 5);
    batchExpiring(now.addDays(31), 5);
    const qint64 yesterday = batchExpiring(now.addDays(-1), 2);
    batchExpiring(now.addDays(-2), 0); // expired but empty
    batchExpiring(std::nullopt, 5);
    const qint64 atBound = batchExpiring(now.addDays(30), 5);

    // Included are open batches expiring within 30 days, with exactly 30 counting, plus batches
    // already past expiry. Excluded are the 31-day batch, the empty expired batch and the batch
    // with no expiry. The result is ordered by expiry date, earliest first.
    const QList<Batch> batches = books.expiring();
    ASSERT_EQ(batches.size(), 3);
    EXPECT_EQ(batches[0].id, yesterday);
    EXPECT_EQ(batches[1].id, inTenDays);
    EXPECT_EQ(batches[2].id, atBound);
    EXPECT_LE(batches[0].daysToExpiry(now).value(), 0);
    EXPECT_EQ(batches[1].daysToExpiry(now), 10);
}
