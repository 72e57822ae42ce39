/*
 * Tests how the repository records sales: refused sales, permission checks, payment splits,
 * prices, discounts, minimum prices, cost of goods, failures part way through, and reading sales
 * back. The SalesTest fixture starts every test with the administrator selling in an open shift
 * with a cash deposit in the drawer. Its helpers build products with default stock and cost, and
 * call createSale with the cart last. Refusal tests take a footprint, a snapshot of every table
 * and total a sale touches, before and after each attempt. That shows a refused or failed sale
 * wrote nothing, and the expected errors are compared as exact user-facing text.
 */
#include "core/period.h"
#include "data/db/sqlite.h"
#include "fixtures/faults.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"

using namespace vildo;

namespace {

using vildo::test::rub;
// Builds an amount from kopecks, the counterpart of rub for amounts that need the minor unit, such
// as 80,01.
Money kop(qint64 minor)
{
    return Money::fromMinor(minor);
}

using vildo::test::notPermitted;

// The administrator sells in an open shift with 1 000,00 in the drawer, unless a test says otherwise.
class SalesTest : public test::RepositoryTest
{
protected:
    // The order matters: a shift must be open before any sale, and the deposit gives the drawer
    // cash to reconcile against.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
        repo->openShift(administratorId);
        repo->moveCash(rub(1000), QStringLiteral("размен"), CashMovementType::deposit);
    }

    // With the defaults a product has 10 units in stock at a cost of 30,00, so most tests can name
    // only the price.
    Product product(const QString& name, Money price, double stock = 10, Money cost = rub(30),
                    Money minPrice = {})
    {
        return repo->saveProduct(
            {.name = name, .price = price, .cost = cost, .minPrice = minPrice, .stock = stock});
    }

    // Puts the cart first and lets the payment parts default, then passes the arguments in the
    // order createSale expects.
    Sale sell(const QList<CartItem>& cart, Money cash, Money cashless = {}, Money discount = {},
              const QString& reason = {})
    {
        return repo->createSale(cash, cashless, discount, reason, cart);
    }

    qint64 scalar(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toLongLong();
    }

    // Everything a sale writes, so a refused one can be shown to have left no trace.
    QList<qint64> footprint()
    {
        // Quantities are doubles, so the batch leftovers and product stock are scaled by 1000 and
        // cast to integers. That makes them compare exactly: 2.5 units counts as 2500. The cash on
        // hand and the audit row count catch writes outside the sale tables.
        return {scalar(QStringLiteral("SELECT COUNT(*) FROM sales")),
                scalar(QStringLiteral("SELECT COUNT(*) FROM sale_items")),
                scalar(QStringLiteral("SELECT COUNT(*) FROM stock_movements")),
                scalar(QStringLiteral("SELECT COUNT(*) FROM stock_batch_consumption")),
                scalar(QStringLiteral("SELECT CAST(SUM(qty_left) * 1000 AS INTEGER) FROM stock_batches")),
                scalar(QStringLiteral("SELECT CAST(SUM(stock) * 1000 AS INTEGER) FROM products")),
                scalar(QStringLiteral("SELECT COUNT(*) FROM cash_movements")),
                repo->cashOnHand().minor(),
                auditCount()};
    }
};

} // namespace

TEST_F(SalesTest, EveryRefusalInItsOrderWritesNothing)
{
    const Product milk = product(QStringLiteral("Молоко"), rub(80), 5);
    const Product bread = product(QStringLiteral("Хлеб"), rub(40), 10, rub(20), rub(35));
    const Product old = product(QStringLiteral("Квас"), rub(60), 10);
    repo->archiveProduct(old.id());
    const QList<qint64> before = footprint();

    struct Case
    {
        const char* label;
        QList<CartItem> cart;
        Money cash, cashless, discount;
        QString message;
    };
    // The numbers are chosen so only the targeted check fails: 3 + 3 milk is 6 against 5 in stock;
    // a line discount of 80,01 exceeds the 80,00 line; 2 bread at 40,00 less 10,01 is 69,99, or
    // 34,995 a unit, under the 35,00 minimum; 80,00 less 10,00 leaves 70,00 against a 70,01
    // receipt discount; 80,01 cashless exceeds 80,00; 160,00 less 50,00 cashless needs 110,00 cash
    // but 100,00 is given.
    const Case cases[] = {
        {"empty cart", {}, rub(100), {}, {}, QStringLiteral("Корзина пуста")},
        {"negative receipt discount",
         {CartItem(milk, 1)},
         rub(100),
         {},
         kop(-1),
         QStringLiteral("Скидка не может быть отрицательной")},
        {"negative line discount",
         {CartItem(milk, 1, kop(-1))},
         rub(100),
         {},
         {},
         QStringLiteral("Скидка не может быть отрицательной")},
        {"negative cash",
         {CartItem(milk, 1)},
         kop(-1),
         {},
         {},
         QStringLiteral("Сумма оплаты не может быть отрицательной")},
        {"negative cashless",
         {CartItem(milk, 1)},
         rub(100),
         kop(-1),
         {},
         QStringLiteral("Сумма оплаты не может быть отрицательной")},
        {"zero quantity on a later line",
         {CartItem(milk, 1), CartItem(bread, 0)},
         rub(200),
         {},
         {},
         QStringLiteral("Количество должно быть больше нуля")},
        {"archived product, named as the cart shows it",
         {CartItem(old, 1)},
         rub(100),
         {},
         {},
         QStringLiteral("Товар «Квас» больше недоступен")},
        {"above stock",
         {CartItem(milk, 6)},
         rub(1000),
         {},
         {},
         QStringLiteral("Недостаточно «Молоко»: доступно 5.0")},
        {"one product on two lines counts in total",
         {CartItem(milk, 3), CartItem(bread, 1), CartItem(milk, 3)},
         rub(1000),
         {},
         {},
         QStringLiteral("Недостаточно «Молоко»: доступно 5.0")},
        {"line discount above the line",
         {CartItem(milk, 1, kop(8001))},
         rub(100),
         {},
         {},
         QStringLiteral("Скидка по «Молоко» больше стоимости позиции")},
        {"below the minimum price",
         {CartItem(bread, 2, kop(1001))},
         rub(100),
         {},
         {},
         QStringLiteral(
             "Цена «Хлеб» со скидкой ниже минимальной 35,00\u00A0₽")},
        {"receipt discount above the net",
         {CartItem(milk, 1, rub(10))},
         rub(100),
         {},
         kop(7001),
         QStringLiteral("Скидка больше суммы чека")},
        {"cashless above the total",
         {CartItem(milk, 1)},
         {},
         kop(8001),
         {},
         QStringLiteral("Безналичная часть больше суммы чека")},
        {"cash short",
         {CartItem(milk, 2)},
         rub(100),
         rub(50),
         {},
         QStringLiteral("Недостаточно оплаты: требуется 110,00\u00A0₽")},
    };
    // Each case must be refused with exactly its message and leave the footprint identical to the
    // one taken before the loop.
    for (const Case& c : cases) {
        EXPECT_EQ(userErrorOf([&] { repo->createSale(c.cash, c.cashless, c.discount, {}, c.cart); }),
                  c.message)
            << c.label;
        EXPECT_EQ(footprint(), before) << c.label;
    }

    // The shift and the store are the seller's own, checked before any line.
    const qint64 olga =
        addEmployee(QStringLiteral("Ольга"), QStringLiteral("cashier"), QStringLiteral("sell"));
    // The new cashier has no open shift, so the sale is refused on the shift before any cart line
    // is looked at.
    actAs(olga);
    EXPECT_EQ(userErrorOf([&] { sell({CartItem(milk, 1)}, rub(100)); }),
              QStringLiteral("Смена закрыта. Откройте смену, чтобы продавать"));
    EXPECT_EQ(footprint(), before);
    // Opening the shift writes rows of its own, so the next refusal is compared against a fresh
    // footprint. The cashier is then linked to a newly inserted store rather than the current one.
    repo->openShift(olga);
    db().run(QStringLiteral("INSERT INTO stores (organization_id, name) VALUES (1, 'Склад на Садовой')"));
    db().run(QStringLiteral("INSERT INTO employee_stores (employee_id, store_id) VALUES (?, ?)"),
             {olga, db().lastInsertId()});
    const QList<qint64> withShift = footprint();
    EXPECT_EQ(
        userErrorOf([&] { sell({CartItem(milk, 1)}, rub(100)); }),
        QStringLiteral("Сотруднику не разрешено работать в точке «%1»").arg(repo->currentStore().name()));
    EXPECT_EQ(footprint(), withShift);
}

// An employee without the sell right is refused outright. One with sell but no discount right is
// refused a receipt discount and a line discount alike, even as small as one kopeck.
TEST_F(SalesTest, RightsAreReadFromTheLoggedInEmployee)
{
    const Product milk = product(QStringLiteral("Молоко"), rub(80));
    const qint64 stocker =
        addEmployee(QStringLiteral("Игорь"), QStringLiteral("cashier"), QStringLiteral("stock_documents"));
    const qint64 cashier =
        addEmployee(QStringLiteral("Ольга"), QStringLiteral("cashier"), QStringLiteral("sell"));
    actAs(stocker);
    EXPECT_EQ(userErrorOf([&] { sell({CartItem(milk, 1)}, rub(80)); }), notPermitted);

    actAs(cashier);
    repo->openShift(cashier);
    const QList<qint64> before = footprint();
    EXPECT_EQ(userErrorOf([&] { sell({CartItem(milk, 1)}, rub(80), {}, kop(1)); }), notPermitted);
    EXPECT_EQ(userErrorOf([&] { sell({CartItem(milk, 1, kop(1))}, rub(80)); }), notPermitted);
    EXPECT_EQ(footprint(), before);

    // Without a discount selling is enough; the sale is his and in his shift.
    const Sale sale = sell({CartItem(milk, 1)}, rub(80));
    EXPECT_EQ(sale.employeeId(), cashier);
    EXPECT_EQ(sale.shiftId(), repo->openShiftFor(cashier)->id);
    // Granting give_discount directly in the table shows the right is read from the employee row
    // at sale time: 80,00 less 1,00 gives 79,00.
    db().run(QStringLiteral("UPDATE employees SET permissions = 'sell,give_discount' WHERE id = ?"),
             {cashier});
    EXPECT_EQ(sell({CartItem(milk, 1)}, rub(80), {}, rub(1)).totalMoney(), rub(79));
}

// Three teas at 250,00 cost 750,00. Cash 1000,00 keeps 750,00 with 250,00 change. A card payment
// of 750,00 puts nothing in the drawer. With 500,00 cashless and 1000,00 cash, 250,00 of the cash
// is kept and 750,00 given back, 1500,00 handed over.
TEST_F(SalesTest, CashCardAndMixedSalesSplitThePaymentAndFillTheDrawerWithTheCashPartOnly)
{
    const Product tea = product(QStringLiteral("Чай"), rub(250), 100);
    struct Case
    {
        const char* label;
        double quantity;
        Money cash, cashless;
        QString method;
        Money cashPart, change, paid;
    };
    const Case cases[] = {
        {"cash", 3, rub(1000), {}, QStringLiteral("cash"), rub(750), rub(250), rub(1000)},
        {"card", 3, {}, rub(750), QStringLiteral("card"), {}, {}, rub(750)},
        {"mixed", 3, rub(1000), rub(500), QStringLiteral("mixed"), rub(250), rub(750), rub(1500)},
    };
    for (const Case& c : cases) {
        const Money drawer = repo->cashOnHand();
        const Sale sale = sell({CartItem(tea, c.quantity)}, c.cash, c.cashless);
        EXPECT_EQ(sale.totalMoney(), rub(750)) << c.label;
        EXPECT_EQ(sale.paymentMethod(), c.method) << c.label;
        EXPECT_EQ(sale.cashMoney(), c.cashPart) << c.label;
        EXPECT_EQ(sale.cashlessMoney(), c.cashless) << c.label;
        EXPECT_EQ(sale.changeDueMoney(), c.change) << c.label;
        EXPECT_EQ(sale.paidMoney(), c.paid) << c.label;
        EXPECT_EQ(repo->cashOnHand(), drawer + c.cashPart) << c.label;
        const auto cash =
            db().select(QStringLiteral("SELECT * FROM cash_movements WHERE ref_type = 'sale' AND ref_id = ?"),
                        {sale.id()});
        // A cash movement row is written only when the cash part is above zero, so the card sale
        // has none.
        ASSERT_EQ(cash.size(), c.cashPart == Money::zero() ? 0 : 1) << c.label;
        if (!cash.isEmpty()) {
            EXPECT_EQ(cash[0].value(QStringLiteral("type")).toString(), QStringLiteral("sale"));
            EXPECT_EQ(cash[0].value(QStringLiteral("note")).toString(), QStringLiteral("Продажа наличными"));
            // The movement is tied to the sale's shift; value_or(0) makes a sale without a shift
            // compare against 0.
            EXPECT_EQ(cash[0].value(QStringLiteral("shift_id")).toLongLong(), sale.shiftId().value_or(0));
        }
    }
    // No discount, no audit row beyond the deposit and the product.
    EXPECT_EQ(auditCount(AuditAction::saleDiscount), 0);
}

TEST_F(SalesTest, WritesLinesStockAndJournalAtTheDatabasePriceNotTheCartOne)
{
    const Product cheese = product(QStringLiteral("Сыр"), kop(1999), 5);
    const Product bread = product(QStringLiteral("Хлеб"), rub(40), 10);
    // The copy keeps the old price and name while the product is then changed to 20,99 under a new
    // name. The sale must use the stored values, not the cart's.
    const Product inCart = cheese; // remembered at 19,99
    repo->saveProduct(
        {.id = cheese.id(), .name = QStringLiteral("Сыр тильзитер"), .price = kop(2099), .cost = rub(30)});
    // Moving the clock means the createdAt check can only pass if the sale is stamped at the
    // moment it is made.
    clock->advanceSeconds(60);

    // Cheese 31,49 plus two breads at 40,00, paid with 200,00 cash.
    const Sale sale = sell({CartItem(inCart, 1.5), CartItem(bread, 2)}, rub(200));
    // 1.5 × 20,99 = 31,485 rounds half up to 31,49.
    EXPECT_EQ(sale.totalMoney(), kop(3149 + 8000));
    EXPECT_EQ(sale.createdAt(), clock->now());
    const QList<SaleLine> lines = repo->saleLines(sale.id());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].name(), QStringLiteral("Сыр тильзитер"));
    EXPECT_EQ(lines[0].priceMoney(), kop(2099));
    EXPECT_DOUBLE_EQ(lines[0].quantity(), 1.5);
    // A fresh line can be returned in full.
    EXPECT_EQ(lines[0].returnableQty(), 1.5);
    // Stock started at 5, less the 1.5 sold.
    EXPECT_DOUBLE_EQ(repo->listProducts(QStringLiteral("Сыр")).first().stock(), 3.5);

    const auto moves = db().select(
        QStringLiteral("SELECT * FROM stock_movements WHERE ref_type = 'sale' AND ref_id = ? ORDER BY id"),
        {sale.id()});
    ASSERT_EQ(moves.size(), 2);
    EXPECT_EQ(moves[0].value(QStringLiteral("type")).toString(), QStringLiteral("out"));
    // Outgoing journal entries carry a negative quantity, so summing a product's journal gives its
    // stock.
    EXPECT_DOUBLE_EQ(moves[0].value(QStringLiteral("qty")).toDouble(), -1.5);
    EXPECT_EQ(moves[0].value(QStringLiteral("reason")).toString(), QStringLiteral("Продажа"));
    EXPECT_EQ(moves[0].value(QStringLiteral("product_name")).toString(), QStringLiteral("Сыр тильзитер"));
    EXPECT_EQ(moves[1].value(QStringLiteral("warehouse_id")).toLongLong(), repo->currentWarehouseId());

    // A 1.5 unit line at 19,99 is 29,99 (2998.5 kopecks half up).
    const Product plain = product(QStringLiteral("Сыр плавленый"), kop(1999), 5);
    EXPECT_EQ(sell({CartItem(plain, 1.5)}, rub(30)).totalMoney(), kop(2999));
}

// A receipt discount of 1,00 over three lines of 10,00: 100 kopecks split three ways is 33 each
// with 1 left over, which goes to the first line, giving 34, 33, 33. The receipt reason fills
// lines without their own reason, while the third line keeps its own.
TEST_F(SalesTest, ReceiptDiscountIsSpreadOverTheLinesWithTheFirstTakingTheLeftoverKopeck)
{
    const Product a = product(QStringLiteral("Ананас"), rub(10));
    const Product b = product(QStringLiteral("Банан"), rub(10));
    const Product c = product(QStringLiteral("Вишня"), rub(10));
    const Sale sale =
        sell({CartItem(a, 1), CartItem(b, 1, {}, {}), CartItem(c, 1, {}, QStringLiteral("уценка"))}, rub(50),
             {}, rub(1), QStringLiteral("постоянный покупатель"));
    EXPECT_EQ(sale.totalMoney(), rub(29));
    EXPECT_EQ(sale.discountMoney(), rub(1));
    const QList<SaleLine> lines = repo->saleLines(sale.id());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].discountMoney(), kop(34));
    EXPECT_EQ(lines[1].discountMoney(), kop(33));
    EXPECT_EQ(lines[2].discountMoney(), kop(33));
    EXPECT_EQ(lines[0].discountReason(), QStringLiteral("постоянный покупатель"));
    EXPECT_EQ(lines[2].discountReason(), QStringLiteral("уценка"));

    // One audit row records the receipt discount, from the 30,00 before it to the 29,00 after.
    const auto audit = db().select(QStringLiteral("SELECT * FROM audit_log WHERE action = 'sale.discount'"));
    ASSERT_EQ(audit.size(), 1);
    EXPECT_EQ(audit[0].value(QStringLiteral("entity")).toString(), QStringLiteral("sale"));
    EXPECT_EQ(audit[0].value(QStringLiteral("entity_id")).toLongLong(), sale.id());
    EXPECT_EQ(audit[0].value(QStringLiteral("old_value")).toString(), rub(30).toString());
    EXPECT_EQ(audit[0].value(QStringLiteral("new_value")).toString(), rub(29).toString());
    EXPECT_EQ(audit[0].value(QStringLiteral("reason")).toString(), QStringLiteral("постоянный покупатель"));

    // A discount of the whole net: a free "cash" sale, nothing into the drawer, the cash handed over is
    // change.
    const Money drawer = repo->cashOnHand();
    // Two at 10,00 less a 5,00 line discount is 15,00, and a 15,00 receipt discount brings it to
    // zero. The sale's discount then sums both to 20,00, and the 3,00 handed over all comes back
    // as change.
    const Sale free = sell({CartItem(a, 2, rub(5))}, rub(3), {}, rub(15));
    EXPECT_EQ(free.totalMoney(), Money::zero());
    EXPECT_EQ(free.paymentMethod(), QStringLiteral("cash"));
    EXPECT_EQ(free.cashMoney(), Money::zero());
    EXPECT_EQ(free.changeDueMoney(), rub(3));
    EXPECT_EQ(free.discountMoney(), rub(20));
    EXPECT_EQ(repo->cashOnHand(), drawer);
    EXPECT_EQ(repo->saleLines(free.id()).first().discountMoney(), rub(20));
}

// Wine at 120,00 with a 100,00 minimum: less 20,00 is exactly the minimum. Less 30,00 is 90,00.
// Two less 40,01 is 199,99, or 99,995 a unit. A 50,00 receipt discount passes because only line
// discounts are checked.
TEST_F(SalesTest, MinimumPriceLooksAtTheLineDiscountOnly)
{
    const Product wine = product(QStringLiteral("Вино"), rub(120), 10, rub(60), rub(100));
    struct Case
    {
        double quantity;
        Money lineDiscount, receiptDiscount;
        bool passes;
    };
    const Case cases[] = {
        {1, rub(20), {}, true},    // exactly the minimum
        {1, rub(30), {}, false},   // 90,00 per unit
        {2, kop(4001), {}, false}, // 199,99 for two
        {1, {}, rub(50), true},    // the receipt discount is never compared
    };
    for (const Case& c : cases) {
        const QString error = userErrorOf(
            [&] { sell({CartItem(wine, c.quantity, c.lineDiscount)}, rub(500), {}, c.receiptDiscount); });
        EXPECT_EQ(error, c.passes ? QString()
                                  : QStringLiteral("Цена «Вино» со скидкой ниже минимальной "
                                                   "100,00\u00A0₽"))
            << c.quantity << " " << c.lineDiscount.minor();
    }
}

TEST_F(SalesTest, CostOfGoodsFollowsTheCostingMethod)
{
    // Each case sells 3 from 2 units at 30,00 plus 2 received later at 50,00.
    struct Case
    {
        const char* method;
        qint64 unitCost, total;
    };
    // Three of 2 × 30,00 and a later 2 × 50,00: FIFO 110,00, the average 40,00 a unit.
    const Case cases[] = {{"fifo", 3667, 11000}, {"average", 4000, 12000}};
    for (const Case& c : cases) {
        // A new product per case keeps the previous case's batches out of the cost.
        const Product oil = product(QStringLiteral("Масло ") + QLatin1String(c.method), rub(100), 2, rub(30));
        // The clock moves so the received batch is later than the opening one, which is what FIFO
        // orders by.
        clock->advanceSeconds(60);
        repo->createDocument({{.product = oil, .quantity = 2, .cost = rub(50)}}, {}, std::nullopt,
                             std::nullopt, DocumentType::receipt);
        // Upsert so the second case overwrites the method set by the first.
        db().run(QStringLiteral("INSERT INTO settings (key, value) VALUES ('costing_method', ?) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
                 {QString::fromLatin1(c.method)});
        const Sale sale = sell({CartItem(oil, 3)}, rub(300));
        EXPECT_EQ(sale.costTotalMoney(), kop(c.total)) << c.method;
        EXPECT_EQ(sale.profitMoney(), rub(300) - kop(c.total)) << c.method;
        EXPECT_EQ(repo->saleLines(sale.id()).first().costMoney(), kop(c.unitCost)) << c.method;
    }
}

TEST_F(SalesTest, AFailureOnTheLastLineOrAfterItLeavesEverythingAsItWas)
{
    const Product milk = product(QStringLiteral("Молоко"), rub(80));
    const Product bread = product(QStringLiteral("Хлеб"), rub(40));
    const QList<qint64> before = footprint();
    struct Case
    {
        const char* label;
        QString trigger;
    };
    // Each temporary trigger fails one write late in the sale: the last line's journal entry, the
    // cash movement, and the discount audit row. That last one uses ROLLBACK, so the engine itself
    // ends the transaction. The 1,00 receipt discount is what makes an audit row get written at
    // all.
    const Case cases[] = {
        {"the last line's journal entry",
         QStringLiteral(
             "CREATE TEMP TRIGGER fail_last BEFORE INSERT ON main.stock_movements WHEN NEW.product_id = %1 "
             "BEGIN SELECT RAISE(ABORT, 'диск отказал'); END")
             .arg(bread.id())},
        {"the drawer", QStringLiteral("CREATE TEMP TRIGGER fail_last BEFORE INSERT ON main.cash_movements "
                                      "BEGIN SELECT RAISE(ABORT, 'диск отказал'); END")},
        {"the whole transaction dropped by the engine",
         QStringLiteral("CREATE TEMP TRIGGER fail_last BEFORE INSERT ON main.audit_log "
                        "BEGIN SELECT RAISE(ROLLBACK, 'диск отказал'); END")},
    };
    for (const Case& c : cases) {
        db().execute(c.trigger);
        EXPECT_THROW(sell({CartItem(milk, 2), CartItem(bread, 3)}, rub(500), {}, rub(1)), std::exception)
            << c.label;
        // The trigger must be dropped before the footprint and before the next case, which creates
        // one under the same name.
        db().execute(QStringLiteral("DROP TRIGGER fail_last"));
        EXPECT_EQ(footprint(), before) << c.label;
        // Milk is on the first line, so its stock must be back to the default 10 after the later
        // failure.
        EXPECT_DOUBLE_EQ(repo->listProducts(QStringLiteral("Молоко")).first().stock(), 10) << c.label;
    }
    // And the same sale then goes through.
    EXPECT_EQ(sell({CartItem(milk, 2), CartItem(bread, 3)}, rub(500), {}, rub(1)).totalMoney(), rub(279));
}

TEST_F(SalesTest, SalesListDetailsAndLinesReadBack)
{
    const Product milk = product(QStringLiteral("Молоко"), rub(80));
    // 01:30 local on 2 May is 22:30 UTC on 1 May, and belongs to 2 May.
    clock->set(QDateTime(QDate(2024, 5, 1), QTime(23, 50)));
    const Sale late = sell({CartItem(milk, 1)}, rub(80));
    clock->set(QDateTime(QDate(2024, 5, 2), QTime(1, 30)));
    const Sale early = sell({CartItem(milk, 1)}, rub(80));
    clock->set(QDateTime(QDate(2024, 5, 2), QTime(23, 59)));
    const Sale evening = sell({CartItem(milk, 2)}, rub(200));

    const auto ids = [](const QList<Sale>& sales) {
        QList<qint64> result;
        for (const Sale& sale : sales)
            result.append(sale.id());
        return result;
    };
    const QDateTime may2(QDate(2024, 5, 2), QTime(12, 0));
    // Lists come newest first; the optional limit of 2 keeps the two newest.
    EXPECT_EQ(ids(repo->listSales(may2, may2)), (QList<qint64>{evening.id(), early.id()}));
    EXPECT_EQ(ids(repo->listSales(may2.addDays(-1), may2)),
              (QList<qint64>{evening.id(), early.id(), late.id()}));
    EXPECT_EQ(ids(repo->listSales(may2.addDays(-1), may2, 2)), (QList<qint64>{evening.id(), early.id()}));

    const SaleDetails details = repo->saleDetails(evening.id());
    EXPECT_EQ(details.sale.id(), evening.id());
    // Two milks at 80,00 paid with 200,00 leave 40,00 change.
    EXPECT_EQ(details.sale.changeDueMoney(), rub(40));
    ASSERT_EQ(details.items.size(), 1);
    EXPECT_EQ(details.items[0].saleId(), evening.id());
    EXPECT_EQ(details.shop, repo->shopRequisites());
    EXPECT_EQ(details.printer, repo->printerSettings());
    // An unknown id is a user error for the details, but the lines query simply comes back empty.
    EXPECT_EQ(userErrorOf([&] { repo->saleDetails(9999); }), QStringLiteral("Продажа не найдена"));
    EXPECT_TRUE(repo->saleLines(9999).isEmpty());
}
