/*
 * Tests the repository's stock controls. They compare each product's stored balance with the sum
 * of its movement journal, reconcile one product with a single adjusting movement, and mark
 * integrity issues found by migrations as resolved. They also cover the differences of an
 * inventory count, stock per warehouse and the turnover report with its values. Every test starts
 * from the repository fixture acting as the administrator, and the helpers create products and
 * one-line documents through the repository. setBalance writes the products table directly, so a
 * balance can disagree with the journal, and raw SQL on the same database confirms what was or was
 * not written.
 */
#include "core/period.h"
#include "data/db/sqlite.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"

using namespace vildo;

namespace {

using vildo::test::rub;

using vildo::test::notPermitted;

// Fixture shared by every test below; each test gets its own repository and database from
// RepositoryTest.
class StockControlTest : public test::RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // Acting as the administrator lets every write pass the permission checks; tests that
        // check a refusal switch to a limited employee and then back.
        actAs(administratorId);
    }

    // The price is always 50 roubles. The stock given here is what the journal holds for the
    // product, as the reconcile test's audit value "журнал 10.0" shows for a product made with 10.
    Product product(const QString& name, double stock = 10, Money cost = rub(30))
    {
        return repo->saveProduct({.name = name, .price = rub(50), .cost = cost, .stock = stock});
    }
    // One-line document with no supplier, costed at the product's own cost; target is the
    // receiving warehouse, used only by transfers here.
    qint64 create(DocumentType type, const Product& p, double quantity,
                  std::optional<qint64> target = std::nullopt)
    {
        return repo->createDocument({{.product = p, .quantity = quantity, .cost = p.costMoney()}}, {},
                                    std::nullopt, target, type);
    }
    // A balance changed behind the journal's back, as an older program or a crash could leave it.
    void setBalance(const Product& p, double stock)
    {
        // Only the balance column changes; the journal and the batches keep the values the product
        // was created with, which is what makes the two disagree.
        db().run(QStringLiteral("UPDATE products SET stock = ? WHERE id = ?"), {stock, p.id()});
    }
    // Ids in the order checkStockIntegrity returns them.
    QList<qint64> discrepancyIds()
    {
        QList<qint64> ids;
        for (const StockDiscrepancy& d : repo->checkStockIntegrity())
            ids << d.id;
        return ids;
    }
    // First column of the first row, as an int; used for COUNT queries.
    int count(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toInt();
    }
};

} // namespace

TEST_F(StockControlTest, CheckListsDifferencesBeyondAMillionthArchivedProductsToo)
{
    // A product left untouched, so it must not appear in the result.
    product(QStringLiteral("Кефир"), 5);
    const Product noise = product(QStringLiteral("сахар"), 5);
    const Product off = product(QStringLiteral("Хлеб"), 5);
    const Product archived = product(QStringLiteral("Булка"), 3);
    // A difference of 0.0000005 is below a millionth and is not reported.
    setBalance(noise, 5.0000005);
    setBalance(off, 5.01);
    setBalance(archived, 1);
    // Archiving comes after the balance change; the check still lists the product.
    repo->archiveProduct(archived.id());
    // Captured before the check so the assertion after it shows the check wrote no audit row.
    const int auditBefore = auditCount();

    const QList<StockDiscrepancy> found = repo->checkStockIntegrity();
    // Of the four products only the archived one (1 against 3) and Хлеб (5.01 against 5) are
    // reported. The archived product comes first although it was created last, so the order is not
    // by id; it agrees with ordering by name.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].id, archived.id());
    EXPECT_EQ(found[0].stock, 1);
    EXPECT_EQ(found[0].journal, 3);
    EXPECT_EQ(found[1].name, QStringLiteral("Хлеб"));
    EXPECT_EQ(found[1].unit, QStringLiteral("шт"));
    // The balance is printed as stored and the journal figure with one decimal.
    EXPECT_EQ(found[1].toString(), QStringLiteral("Хлеб: остаток 5.01, по движениям 5.0"));
    // The check only reads.
    EXPECT_EQ(auditCount(), auditBefore);
}

TEST_F(StockControlTest, ReconcilingAlignsTheJournalOnceWithOneMovementAndAnAuditRow)
{
    const Product milk = product(QStringLiteral("Молоко"), 10);
    const Product bread = product(QStringLiteral("Хлеб"), 4);
    setBalance(milk, 8);
    setBalance(bread, 5);
    // Sum of what is left in milk's batches, kept to show that reconciling leaves the batches
    // alone.
    const double batches =
        db().scalar(QStringLiteral("SELECT SUM(qty_left) FROM stock_batches WHERE product_id = ?"),
                    {milk.id()})
            .toDouble();
    // Kept so the refusals below can be shown to write no movement.
    const int movementsBefore = count(QStringLiteral("SELECT COUNT(*) FROM stock_movements"));

    // A reason of spaces only counts as no reason.
    EXPECT_EQ(userErrorOf([&] { repo->reconcileStock(milk.id(), QStringLiteral("   ")); }),
              QStringLiteral("Укажите причину исправления"));
    // An employee holding only view_reports may look but not reconcile.
    const qint64 viewer =
        addEmployee(QStringLiteral("Ольга"), QStringLiteral("cashier"), QStringLiteral("view_reports"));
    actAs(viewer);
    EXPECT_EQ(userErrorOf([&] { repo->reconcileStock(milk.id(), QStringLiteral("пересчёт")); }),
              notPermitted);
    actAs(administratorId);
    // Neither refusal wrote a movement.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_movements")), movementsBefore);

    // Balance 8 against journal 10: the journal is brought down to the balance. The reason is
    // trimmed before it is stored and recorded.
    repo->reconcileStock(milk.id(), QStringLiteral(" бой при разгрузке "));
    const QVariantMap movement =
        db().select(QStringLiteral("SELECT * FROM stock_movements ORDER BY id DESC LIMIT 1")).first();
    EXPECT_EQ(movement.value(QStringLiteral("product_id")).toLongLong(), milk.id());
    EXPECT_EQ(movement.value(QStringLiteral("type")).toString(), QStringLiteral("adjust"));
    // 8 − 10 = −2, written as one adjust movement.
    EXPECT_DOUBLE_EQ(movement.value(QStringLiteral("qty")).toDouble(), -2);
    EXPECT_EQ(movement.value(QStringLiteral("reason")).toString(),
              QStringLiteral("Сверка остатка: бой при разгрузке"));
    EXPECT_EQ(movement.value(QStringLiteral("ref_type")).toString(), QStringLiteral("reconcile"));
    // A reconciliation refers to no document, so ref_id stays null.
    EXPECT_TRUE(movement.value(QStringLiteral("ref_id")).isNull());
    EXPECT_EQ(movement.value(QStringLiteral("warehouse_id")).toLongLong(), repo->currentWarehouseId());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_movements")), movementsBefore + 1);
    // The balance and the batches stay as they were.
    EXPECT_EQ(repo->listProducts(QStringLiteral("Молоко")).first().stock(), 8);
    EXPECT_DOUBLE_EQ(
        db().scalar(QStringLiteral("SELECT SUM(qty_left) FROM stock_batches WHERE product_id = ?"),
                    {milk.id()})
            .toDouble(),
        batches);

    // The audit row keeps the journal figure before and the balance it was aligned to, with the
    // trimmed reason.
    const AuditEntry audit = auditEntries(QStringLiteral("stock.reconciled")).first();
    EXPECT_EQ(audit.entity, QStringLiteral("product"));
    EXPECT_EQ(audit.entityId, milk.id());
    EXPECT_EQ(audit.oldValue, QStringLiteral("журнал 10.0"));
    EXPECT_EQ(audit.newValue, QStringLiteral("остаток 8.0"));
    EXPECT_EQ(audit.reason, QStringLiteral("бой при разгрузке"));

    // Only that product was touched: the other one is still listed.
    EXPECT_EQ(discrepancyIds(), QList<qint64>{bread.id()});
    // Once aligned, milk has no discrepancy left, so a second reconcile is refused and writes no
    // second audit row.
    EXPECT_EQ(userErrorOf([&] { repo->reconcileStock(milk.id(), QStringLiteral("ещё раз")); }),
              QStringLiteral("Расхождения по товару нет"));
    // A product id that does not exist gets the same refusal, not a separate not-found message.
    EXPECT_EQ(userErrorOf([&] { repo->reconcileStock(bread.id() + 100, QStringLiteral("нет товара")); }),
              QStringLiteral("Расхождения по товару нет"));
    // Only the one successful reconcile was audited.
    EXPECT_EQ(auditCount(QStringLiteral("stock.reconciled")), 1);

    // A journal short of the balance is raised to it.
    repo->reconcileStock(bread.id(), QStringLiteral("нашли"));
    // Bread was 5 against a journal of 4, so a +1 movement leaves nothing listed.
    EXPECT_TRUE(repo->checkStockIntegrity().isEmpty());
}

TEST_F(StockControlTest, IssuesFromMigrationsAreResolvedOnceWithTheirAuditRow)
{
    const QString detected = QStringLiteral("2024-04-01 08:00:00");
    // Issues are inserted directly, as migrations would leave them, with the same detection time.
    db().run(QStringLiteral("INSERT INTO integrity_issues (kind, details, detected_at) VALUES (?, ?, ?)"),
             {QStringLiteral("duplicate_barcode"),
              QStringLiteral("Штрихкод 4600001 используется у 2 товаров"), detected});
    const qint64 barcode = db().lastInsertId();
    db().run(QStringLiteral("INSERT INTO integrity_issues (kind, details, detected_at) VALUES (?, ?, ?)"),
             {QStringLiteral("duplicate_pin"), QStringLiteral("Одинаковый PIN у 2 сотрудников"), detected});
    const qint64 pin = db().lastInsertId();

    // Only unresolved issues are returned; the one inserted second is listed first.
    QList<IntegrityIssue> issues = repo->integrityIssues();
    ASSERT_EQ(issues.size(), 2);
    EXPECT_EQ(issues[0].id, pin);
    EXPECT_EQ(issues[1].kind, QStringLiteral("duplicate_barcode"));
    EXPECT_EQ(issues[1].details, QStringLiteral("Штрихкод 4600001 используется у 2 товаров"));
    // detectedAt is the stored SQL text parsed back with Period::parseSql.
    EXPECT_EQ(issues[1].detectedAt, *Period::parseSql(detected));
    EXPECT_FALSE(issues[1].resolvedAt.has_value());

    const qint64 viewer =
        addEmployee(QStringLiteral("Ольга"), QStringLiteral("cashier"), QStringLiteral("view_reports"));
    actAs(viewer);
    // Resolving needs a right the viewer lacks.
    EXPECT_EQ(userErrorOf([&] { repo->resolveIntegrityIssue(barcode); }), notPermitted);
    actAs(administratorId);

    // A resolved issue drops out of the list, and resolved_at is set to the clock's current time
    // in SQL format.
    repo->resolveIntegrityIssue(barcode);
    issues = repo->integrityIssues();
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues[0].id, pin);
    const QString resolvedAt = Period::formatForSql(clock->now());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT resolved_at FROM integrity_issues WHERE id = ?"), {barcode})
                  .toString(),
              resolvedAt);
    // Resolving an issue reuses the stock.reconciled audit action with the issue as the entity.
    const AuditEntry audit = auditEntries(QStringLiteral("stock.reconciled")).first();
    EXPECT_EQ(audit.entity, QStringLiteral("integrity_issue"));
    EXPECT_EQ(audit.entityId, barcode);
    EXPECT_EQ(audit.newValue, QStringLiteral("отмечено как разобранное"));

    // Resolving again, or an issue that does not exist, changes nothing and records nothing.
    clock->advanceSeconds(3600);
    // Had this second call written anything, resolved_at would now be an hour later.
    repo->resolveIntegrityIssue(barcode);
    // An unknown id is ignored without a user error.
    repo->resolveIntegrityIssue(pin + 100);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT resolved_at FROM integrity_issues WHERE id = ?"), {barcode})
                  .toString(),
              resolvedAt);
    EXPECT_EQ(auditCount(QStringLiteral("stock.reconciled")), 1);
}

TEST_F(StockControlTest, CountDifferencesOfAPostedCountAndNoneOnceCancelled)
{
    const Product milk = product(QStringLiteral("Молоко"), 10);
    const Product bread = product(QStringLiteral("Хлеб"), 5);
    const Product cheese = product(QStringLiteral("Сыр"), 2.5);
    // Counted quantities are 7, 5 and 3 against balances of 10, 5 and 2.5.
    const qint64 stockCount = repo->createDocument({{.product = milk, .quantity = 7},
                                                    {.product = bread, .quantity = 5},
                                                    {.product = cheese, .quantity = 3}},
                                                   {}, std::nullopt, std::nullopt, DocumentType::inventory);

    const QList<StockDiscrepancyLine> lines = repo->inventoryDifferences(stockCount);
    // Bread was counted exactly as it stands, so only milk and cheese differ.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].name, QStringLiteral("Молоко"));
    EXPECT_EQ(lines[0].unit, QStringLiteral("шт"));
    // expected is the balance the product had, counted is what the document records.
    EXPECT_DOUBLE_EQ(lines[0].expected, 10);
    EXPECT_DOUBLE_EQ(lines[0].counted, 7);
    // Each line also carries the product's selling price, 50 roubles here.
    EXPECT_EQ(lines[0].priceMoney, rub(50));
    EXPECT_DOUBLE_EQ(lines[1].expected, 2.5);
    EXPECT_DOUBLE_EQ(lines[1].counted, 3);

    repo->cancelDocument(stockCount, QStringLiteral("пересчитаем"));
    // A cancelled count yields no differences, and an id that does not exist yields an empty list
    // rather than an error.
    EXPECT_TRUE(repo->inventoryDifferences(stockCount).isEmpty());
    EXPECT_TRUE(repo->inventoryDifferences(stockCount + 100).isEmpty());
}

TEST_F(StockControlTest, QuantityPerWarehouseFollowsTransfersDefaultFirst)
{
    const Product milk = product(QStringLiteral("Молоко"), 10);
    const qint64 main = repo->currentWarehouseId();
    // Two more warehouses in the current store; neither holds milk yet.
    const qint64 back = repo->saveWarehouse(QStringLiteral("Подсобка"), repo->currentStoreId()).id();
    const qint64 annex = repo->saveWarehouse(QStringLiteral("Ангар"), repo->currentStoreId()).id();

    // 4 of the 10 move from the default warehouse to the back room, leaving 6 in the default one.
    create(DocumentType::transfer, milk, 4, back);
    QList<WarehouseStock> stock = repo->stockByWarehouse(milk.id());
    ASSERT_EQ(stock.size(), 2);
    // The default warehouse is listed first.
    EXPECT_EQ(stock[0].id, main);
    EXPECT_DOUBLE_EQ(stock[0].quantity, 6);
    EXPECT_EQ(stock[1].id, back);
    EXPECT_EQ(stock[1].name, QStringLiteral("Подсобка"));
    EXPECT_DOUBLE_EQ(stock[1].quantity, 4);

    // Emptied warehouses drop out; the rest go by name after the default one.
    create(DocumentType::transfer, milk, 6, annex);
    stock = repo->stockByWarehouse(milk.id());
    ASSERT_EQ(stock.size(), 2);
    // Ангар sorts before Подсобка by name.
    EXPECT_EQ(stock[0].id, annex);
    EXPECT_EQ(stock[1].id, back);

    // Goods held only in archived warehouses are nowhere.
    db().run(QStringLiteral("UPDATE warehouses SET archived = 1 WHERE id IN (?, ?)"), {back, annex});
    EXPECT_TRUE(repo->stockByWarehouse(milk.id()).isEmpty());
}

TEST_F(StockControlTest, TurnoverCountsWholeLocalDays)
{
    // 30 April 12:00 local: the opening stock.
    clock->set(QDateTime(QDate(2024, 4, 30), QTime(12, 0)));
    const Product milk = product(QStringLiteral("молоко"), 10, rub(30));
    const Product bread = product(QStringLiteral("Хлеб"), 4, rub(20));
    // An archived product with 2 in stock; it is absent from every report below.
    const Product gone = product(QStringLiteral("Архивный"), 2);
    repo->archiveProduct(gone.id());
    // 1 May 01:30 local is still 30 April in UTC: it belongs to 1 May.
    clock->set(QDateTime(QDate(2024, 5, 1), QTime(1, 30)));
    // Plus 5 and minus 3 on milk, both on 1 May by local time.
    create(DocumentType::receipt, milk, 5);
    create(DocumentType::writeoff, milk, 3);
    // 2 May 00:00 local is already the next day.
    clock->set(QDateTime(QDate(2024, 5, 2), QTime(0, 0)));
    // Milk plus 2 and bread minus 1, both on 2 May, so outside a report for 1 May only.
    create(DocumentType::receipt, milk, 2);
    create(DocumentType::writeoff, bread, 1);

    // Any time of the day selects the whole local day; 15:00 is used here.
    const QDateTime mayFirst(QDate(2024, 5, 1), QTime(15, 0));
    QList<TurnoverRow> rows = repo->turnoverReport(mayFirst, mayFirst);
    // Bread is listed although it had no movement that day, because it holds stock.
    ASSERT_EQ(rows.size(), 2);
    // By name in any case: "молоко" before "Хлеб".
    const TurnoverRow& milk1 = rows[0];
    const TurnoverRow& bread1 = rows[1];
    EXPECT_EQ(milk1.id, milk.id());
    EXPECT_EQ(milk1.unit, QStringLiteral("шт"));
    EXPECT_DOUBLE_EQ(milk1.opening, 10);
    EXPECT_DOUBLE_EQ(milk1.incoming, 5);
    EXPECT_DOUBLE_EQ(milk1.outgoing, 3);
    // 10 + 5 − 3 = 12.
    EXPECT_DOUBLE_EQ(milk1.closing(), 12);
    EXPECT_EQ(milk1.avgCostMoney, rub(30));
    EXPECT_EQ(milk1.openingValueMoney(), rub(300));
    // 12 × 30 = 360 roubles.
    EXPECT_EQ(milk1.closingValueMoney(), rub(360));
    EXPECT_EQ(bread1.name, QStringLiteral("Хлеб"));
    EXPECT_DOUBLE_EQ(bread1.opening, 4);
    EXPECT_DOUBLE_EQ(bread1.incoming, 0);
    EXPECT_DOUBLE_EQ(bread1.outgoing, 0);
    EXPECT_FALSE(bread1.isEmpty());

    // Without a start, everything from the beginning, opening at zero.
    rows = repo->turnoverReport();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows[0].opening, 0);
    EXPECT_DOUBLE_EQ(rows[0].incoming, 17);
    EXPECT_DOUBLE_EQ(rows[0].outgoing, 3);
    EXPECT_DOUBLE_EQ(rows[1].outgoing, 1);
    // Bread 4 − 1 = 3.
    EXPECT_DOUBLE_EQ(rows[1].closing(), 3);

    // A reconciliation is a movement like any other.
    setBalance(bread, 4); // the journal says 3
    repo->reconcileStock(bread.id(), QStringLiteral("нашли"));
    // The reconcile writes +1 for bread today, 2 May, so it is bread's incoming in today's report.
    EXPECT_DOUBLE_EQ(repo->turnoverReport(clock->now(), clock->now())[1].incoming, 1);
}

TEST_F(StockControlTest, TurnoverValuesEachEndByTheBatchesAsTheyStoodThen)
{
    clock->set(QDateTime(QDate(2024, 4, 30), QTime(12, 0)));
    // Cheese is sold by the kilogram and starts with 5 at 678.30, which forms its first batch.
    const Product cheese = repo->saveProduct({.name = QStringLiteral("Сыр"),
                                              .unit = QStringLiteral("кг"),
                                              .price = rub(900),
                                              .cost = Money::fromMinor(67830),
                                              .stock = 5});
    // Each helper moves the clock first, so the document is dated at that moment.
    auto receive = [&](const QDateTime& at, double quantity, Money cost) {
        clock->set(at);
        repo->createDocument({{.product = cheese, .quantity = quantity, .cost = cost}}, {}, std::nullopt,
                             std::nullopt, DocumentType::receipt);
    };
    auto writeOff = [&](const QDateTime& at, double quantity) {
        clock->set(at);
        create(DocumentType::writeoff, cheese, quantity);
    };
    // Between midnight and three local time: the previous day in UTC, the local day here.
    writeOff(QDateTime(QDate(2024, 5, 1), QTime(1, 30)), 0.75);
    receive(QDateTime(QDate(2024, 5, 2), QTime(2, 0)), 2.5, Money::fromMinor(60001));

    const QDateTime mayFirst(QDate(2024, 5, 1), QTime(9, 0));
    const QDateTime maySecond(QDate(2024, 5, 2), QTime(9, 0));
    // Opening value, closing value and average cost of the first row, in kopecks; value(0) returns
    // a default row when the report is empty.
    auto values = [&](const QDateTime& from, const QDateTime& to) {
        const TurnoverRow row = repo->turnoverReport(from, to).value(0);
        return QList<qint64>{row.openingValueMoney().minor(), row.closingValueMoney().minor(),
                             row.avgCostMoney.minor()};
    };
    const QList<qint64> first = values(mayFirst, mayFirst);
    const QList<qint64> second = values(maySecond, maySecond);
    // 5 × 678.30; 4.25 × 678.30 = 2882.775; that plus 2.5 × 600.01 = 1500.025, each batch half up; the
    // average of 4382.80 over 6.75.
    EXPECT_EQ(first, (QList<qint64>{339150, 288278, 67830}));
    EXPECT_EQ(second, (QList<qint64>{288278, 288278 + 150003, 64930}));

    // Today a receipt at another cost moves the average, and goods leave: the past days stay as they were.
    receive(QDateTime(QDate(2024, 5, 3), QTime(0, 30)), 10, rub(500));
    writeOff(QDateTime(QDate(2024, 5, 3), QTime(1, 0)), 3);
    EXPECT_EQ(values(mayFirst, mayFirst), first);
    EXPECT_EQ(values(maySecond, maySecond), second);
    // Today's end is the stock as it is, the figure every other report shows.
    const QList<qint64> today = values(clock->now(), clock->now());
    // Today opens where 2 May closed.
    EXPECT_EQ(today[0], second[1]);
    // Today's closing value equals the stock value of the summary report for the same day.
    EXPECT_EQ(today[1], repo->reportSummary(clock->now(), clock->now()).stockValue.minor());
    // A range from 1 May to today opens as 1 May did and closes and averages as today does.
    EXPECT_EQ(values(mayFirst, clock->now()), (QList<qint64>{first[0], today[1], today[2]}));
}
