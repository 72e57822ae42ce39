/*
 * Exercises sale returns through the repository's public calls: partial returns of chosen lines,
 * whole-receipt returns of what is left, and the refusals. SaleReturnsTest opens a shift for the
 * administrator, puts 1 000,00 in the drawer and saves milk and bread, so each test sells through
 * createSale and then gives goods back through returnSaleItems or returnSale. The footprint helper
 * snapshots the tables and totals a return changes, so a refused return can be compared before and
 * after. Tests read sale_returns, stock_movements, cash_movements and audit_log directly to check
 * what each return wrote.
 */
#include "data/db/sqlite.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"

using namespace vildo;

namespace {

using vildo::test::rub;

// The administrator sells in an open shift with 1 000,00 in the drawer.
class SaleReturnsTest : public test::RepositoryTest
{
protected:
    // Milk sells at 10,00 for a cost of 6,00, bread at 40,00 for 25,00, 20 of each in stock.
    Product milk, bread;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
        // The shift is opened after actAs, so the returns below can record it.
        repo->openShift(administratorId);
        repo->moveCash(rub(1000), QStringLiteral("размен"), CashMovementType::deposit);
        milk = repo->saveProduct(
            {.name = QStringLiteral("Молоко"), .price = rub(10), .cost = rub(6), .stock = 20});
        bread = repo->saveProduct(
            {.name = QStringLiteral("Хлеб"), .price = rub(40), .cost = rub(25), .stock = 20});
    }

    Sale sell(const QList<CartItem>& cart, Money cash, Money cashless = {}, Money discount = {})
    {
        return repo->createSale(cash, cashless, discount, {}, cart);
    }

    // The reason is padded with spaces; the tests expect it stored trimmed.
    qint64 giveBack(qint64 saleId, const QList<ReturnRequestLine>& request)
    {
        return repo->returnSaleItems(request, saleId, QStringLiteral("  не подошло  "));
    }

    QList<SaleLine> lines(qint64 saleId) { return repo->saleLines(saleId); }

    // Reads stock from the table rather than from the Product saved in SetUp, which does not
    // change.
    double stockOf(const Product& product)
    {
        return db()
            .scalar(QStringLiteral("SELECT stock FROM products WHERE id = ?"), {product.id()})
            .toDouble();
    }

    qint64 scalar(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toLongLong();
    }

    QVariantMap returnRow(qint64 returnId)
    {
        return db().select(QStringLiteral("SELECT * FROM sale_returns WHERE id = ?"), {returnId}).value(0);
    }

    // What a return writes, so a refused one can be shown to have left no trace.
    QList<qint64> footprint()
    {
        // Fractional sums are scaled by 1000 and cast to integers, so quantities such as 0,5
        // compare exactly; document_numbers shows that a refused return takes no number.
        return {scalar(QStringLiteral("SELECT COUNT(*) FROM sale_returns")),
                scalar(QStringLiteral("SELECT COUNT(*) FROM sale_return_items")),
                scalar(QStringLiteral("SELECT CAST(SUM(returned_qty) * 1000 AS INTEGER) FROM sale_items")),
                scalar(QStringLiteral("SELECT COUNT(*) FROM stock_movements")),
                scalar(QStringLiteral("SELECT COUNT(*) FROM stock_batches")),
                scalar(QStringLiteral("SELECT CAST(SUM(stock) * 1000 AS INTEGER) FROM products")),
                scalar(QStringLiteral("SELECT COUNT(*) FROM document_numbers")),
                repo->cashOnHand().minor(),
                auditCount()};
    }
};

} // namespace

TEST_F(SaleReturnsTest, PartialThenWholeReturnPutsGoodsAndCashBackAndMarksTheSale)
{
    // 3 × 10 + 2 × 40 = 110,00, paid from 200,00 in cash.
    const Sale sale = sell({CartItem(milk, 3), CartItem(bread, 2)}, rub(200));
    const QList<SaleLine> sold = lines(sale.id());
    const Money drawer = repo->cashOnHand();
    // Ten minutes on, so the return's time differs from the sale's.
    clock->advanceSeconds(600);

    // One milk: 10,00 back at a cost of 6,00.
    const qint64 first = giveBack(sale.id(), {{.quantity = 1, .saleItemId = sold[0].id()}});
    QVariantMap row = returnRow(first);
    EXPECT_EQ(row.value(QStringLiteral("number")).toString(), QStringLiteral("ВЗ-2024-000001"));
    EXPECT_EQ(row.value(QStringLiteral("total_minor")).toLongLong(), 1000);
    EXPECT_EQ(row.value(QStringLiteral("cost_total_minor")).toLongLong(), 600);
    EXPECT_EQ(row.value(QStringLiteral("payment_method")).toString(), QStringLiteral("cash"));
    EXPECT_EQ(row.value(QStringLiteral("reason")).toString(), QStringLiteral("не подошло"));
    EXPECT_EQ(row.value(QStringLiteral("shift_id")).toLongLong(), repo->openShiftFor(administratorId)->id);
    // 20 − 3 sold + 1 returned = 18.
    EXPECT_DOUBLE_EQ(stockOf(milk), 18);
    EXPECT_EQ(repo->cashOnHand(), drawer - rub(10));
    EXPECT_DOUBLE_EQ(lines(sale.id())[0].returnableQty(), 2);
    // A partial return leaves the sale unmarked.
    EXPECT_FALSE(repo->saleDetails(sale.id()).sale.returnedAt().has_value());

    // The unit that came back forms a batch of its own at the line's cost.
    const auto batches = repo->batchesOf(milk.id());
    ASSERT_EQ(batches.size(), 2);
    EXPECT_EQ(batches.last().batchNumber, QStringLiteral("Возврат покупателя"));
    EXPECT_EQ(batches.last().costMoney, rub(6));
    EXPECT_DOUBLE_EQ(batches.last().quantityLeft, 1);
    const auto moves = db().select(
        QStringLiteral("SELECT * FROM stock_movements WHERE ref_type = 'return' AND ref_id = ?"), {first});
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0].value(QStringLiteral("type")).toString(), QStringLiteral("in"));
    EXPECT_DOUBLE_EQ(moves[0].value(QStringLiteral("qty")).toDouble(), 1);
    EXPECT_EQ(moves[0].value(QStringLiteral("reason")).toString(),
              QStringLiteral("Возврат по чеку №%1").arg(sale.id()));
    const auto cash = db().select(QStringLiteral("SELECT * FROM cash_movements WHERE ref_type = 'return'"));
    ASSERT_EQ(cash.size(), 1);
    EXPECT_EQ(cash[0].value(QStringLiteral("type")).toString(), QStringLiteral("return"));
    // The refund leaves the drawer as a negative movement linked to the return.
    EXPECT_EQ(cash[0].value(QStringLiteral("amount_minor")).toLongLong(), -1000);
    EXPECT_EQ(cash[0].value(QStringLiteral("ref_id")).toLongLong(), first);
    const auto audit = db().select(QStringLiteral("SELECT * FROM audit_log WHERE action = 'sale.returned'"));
    ASSERT_EQ(audit.size(), 1);
    EXPECT_EQ(audit[0].value(QStringLiteral("entity_id")).toLongLong(), sale.id());
    EXPECT_EQ(audit[0].value(QStringLiteral("old_value")).toString(), rub(10).toString());
    // The audit row keeps the amount as the old value and the number of lines as the new value.
    EXPECT_EQ(audit[0].value(QStringLiteral("new_value")).toString(), QStringLiteral("1 поз."));
    EXPECT_EQ(audit[0].value(QStringLiteral("reason")).toString(), QStringLiteral("не подошло"));

    // The whole return takes only what is left: 2 of milk and both loaves.
    repo->returnSale(sale.id());
    const qint64 second = scalar(QStringLiteral("SELECT MAX(id) FROM sale_returns"));
    row = returnRow(second);
    EXPECT_EQ(row.value(QStringLiteral("number")).toString(), QStringLiteral("ВЗ-2024-000002"));
    EXPECT_EQ(row.value(QStringLiteral("reason")).toString(), QStringLiteral("Возврат чека"));
    // 2 × 10 + 2 × 40 = 100,00.
    EXPECT_EQ(row.value(QStringLiteral("total_minor")).toLongLong(), 10000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sale_return_items WHERE return_id = ?"), {second}),
              2);
    EXPECT_DOUBLE_EQ(stockOf(milk), 20);
    EXPECT_DOUBLE_EQ(stockOf(bread), 20);
    // Both returns together give back the whole 110,00.
    EXPECT_EQ(repo->cashOnHand(), drawer - sale.totalMoney());
    EXPECT_EQ(repo->saleDetails(sale.id()).sale.returnedAt(), clock->now());

    const QList<qint64> before = footprint();
    // The second whole return is refused, and the footprint shows nothing was written.
    EXPECT_EQ(userErrorOf([&] { repo->returnSale(sale.id()); }), QStringLiteral("Этот чек уже возвращён"));
    EXPECT_EQ(footprint(), before);
}

TEST_F(SaleReturnsTest, EveryRefusalWritesNothing)
{
    // 1,5 of bread, a weighed quantity.
    const Sale sale = sell({CartItem(milk, 3), CartItem(bread, 1.5)}, rub(200));
    const Sale other = sell({CartItem(milk, 1)}, rub(10));
    const QList<SaleLine> sold = lines(sale.id());
    // Leaves 2 milk and 1 bread returnable.
    giveBack(sale.id(),
             {{.quantity = 1, .saleItemId = sold[0].id()}, {.quantity = 0.5, .saleItemId = sold[1].id()}});
    const QList<qint64> before = footprint();

    struct Case
    {
        const char* label;
        qint64 saleId;
        QList<ReturnRequestLine> request;
        QString reason;
        QString message;
    };
    const qint64 milkLine = sold[0].id();
    const qint64 breadLine = sold[1].id();
    const qint64 otherLine = lines(other.id())[0].id();
    // Over the limit: 2,01 of milk against 2 left; 1,5 of bread against 1 left, shown with three
    // decimals; 2 + 1 = 3 milk asked across two entries; and a zero quantity refuses even a valid
    // line beside it.
    const Case cases[] = {
        {"nothing chosen",
         sale.id(),
         {},
         QStringLiteral("брак"),
         QStringLiteral("Выберите, что возвращается")},
        {"blank reason",
         sale.id(),
         {{1, milkLine}},
         QStringLiteral("   "),
         QStringLiteral("Укажите причину возврата")},
        {"no such sale", 9999, {{1, milkLine}}, QStringLiteral("брак"), QStringLiteral("Продажа не найдена")},
        {"zero quantity",
         sale.id(),
         {{1, milkLine}, {0, breadLine}},
         QStringLiteral("брак"),
         QStringLiteral("Количество возврата должно быть больше нуля")},
        {"a line of another sale",
         sale.id(),
         {{1, otherLine}},
         QStringLiteral("брак"),
         QStringLiteral("Позиция не найдена в этом чеке")},
        {"more than is left",
         sale.id(),
         {{2.01, milkLine}},
         QStringLiteral("брак"),
         QStringLiteral("По позиции «Молоко» можно вернуть не больше 2 — продано 3, уже возвращено 1")},
        {"weighed quantities",
         sale.id(),
         {{1.5, breadLine}},
         QStringLiteral("брак"),
         QStringLiteral("По позиции «Хлеб» можно вернуть не больше 1 — продано 1,500, уже возвращено 0,500")},
        {"one line asked for twice counts in total",
         sale.id(),
         {{2, milkLine}, {1, breadLine}, {1, milkLine}},
         QStringLiteral("брак"),
         QStringLiteral("По позиции «Молоко» можно вернуть не больше 2 — продано 3, уже возвращено 1")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(userErrorOf([&] { repo->returnSaleItems(c.request, c.saleId, c.reason); }), c.message)
            << c.label;
        EXPECT_EQ(footprint(), before) << c.label;
    }
    // The whole-receipt return refuses a missing sale with the same message.
    EXPECT_EQ(userErrorOf([&] { repo->returnSale(9999); }), QStringLiteral("Продажа не найдена"));

    // Within the tolerance the rest comes back, and the sale counts as returned.
    giveBack(sale.id(),
             {{.quantity = 2 + 5e-10, .saleItemId = milkLine}, {.quantity = 1, .saleItemId = breadLine}});
    // 2 + 5e-10 is accepted as the 2 left, and with bread at 1 the whole sale is now returned.
    EXPECT_TRUE(repo->saleDetails(sale.id()).sale.returnedAt().has_value());

    // Returns need their own right, read from whoever is logged in.
    const qint64 cashier =
        addEmployee(QStringLiteral("Ольга"), QStringLiteral("cashier"), QStringLiteral("sell"));
    actAs(cashier);
    const QString notPermitted = QStringLiteral("Недостаточно прав для этого действия");
    EXPECT_EQ(userErrorOf([&] { repo->returnSale(other.id()); }), notPermitted);
    EXPECT_EQ(userErrorOf([&] { giveBack(other.id(), {{1, otherLine}}); }), notPermitted);
    // Neither refused attempt marked the other sale's line.
    EXPECT_FALSE(lines(other.id())[0].returnedQuantity() > 0);
}

TEST_F(SaleReturnsTest, DrawerIsCheckedForTheCashPartOnly)
{
    // One sale paid in cash and one cashless, 80,00 each.
    const Sale cash = sell({CartItem(bread, 2)}, rub(80));
    const Sale card = sell({CartItem(bread, 2)}, {}, rub(80));
    // The collection leaves exactly 50,00 in the drawer.
    repo->moveCash(repo->cashOnHand() - rub(50), QStringLiteral("инкассация"), CashMovementType::collection);
    const QList<qint64> before = footprint();
    // The cash sale needs 80,00 back, more than the 50,00 held.
    EXPECT_EQ(userErrorOf([&] { repo->returnSale(cash.id()); }),
              QStringLiteral("В кассе недостаточно наличных для возврата"));
    EXPECT_EQ(footprint(), before);

    // A card sale comes back cashless, whatever the drawer holds, and a returner without a shift books none.
    const qint64 clerk =
        addEmployee(QStringLiteral("Пётр"), QStringLiteral("cashier"), QStringLiteral("returns"));
    actAs(clerk);
    repo->returnSale(card.id());
    const QVariantMap row = returnRow(scalar(QStringLiteral("SELECT MAX(id) FROM sale_returns")));
    // 2 × 40 = 80,00, all cashless.
    EXPECT_EQ(row.value(QStringLiteral("total_minor")).toLongLong(), 8000);
    EXPECT_EQ(row.value(QStringLiteral("payment_method")).toString(), QStringLiteral("card"));
    EXPECT_EQ(row.value(QStringLiteral("employee_id")).toLongLong(), clerk);
    EXPECT_TRUE(row.value(QStringLiteral("shift_id")).isNull());
    // The drawer is untouched and no return cash movement exists.
    EXPECT_EQ(repo->cashOnHand(), rub(50));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM cash_movements WHERE type = 'return'")), 0);
}

TEST_F(SaleReturnsTest, ALineReturnedOneByOneRefundsExactlyWhatWasPaid)
{
    // 3 × 10,00 less 1,00: rounding each unit to 9,67 would give back 29,01.
    const Sale sale = sell({CartItem(milk, 3)}, rub(29), {}, rub(1));
    const qint64 lineId = lines(sale.id())[0].id();
    const Money drawer = repo->cashOnHand();
    QList<qint64> refunds;
    for (int i = 0; i < 3; ++i)
        refunds.append(returnRow(giveBack(sale.id(), {{.quantity = 1, .saleItemId = lineId}}))
                           .value(QStringLiteral("total_minor"))
                           .toLongLong());
    // 29,00 / 3 is rounded to 9,67 twice, and the last unit gets the rest: 29,00 − 19,34 = 9,66.
    EXPECT_EQ(refunds, (QList<qint64>{967, 967, 966}));
    EXPECT_EQ(repo->cashOnHand(), drawer - rub(29));
    // The return lines keep the effective unit price.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sale_return_items WHERE price_minor = 967")), 3);

    // A whole-receipt return after a partial one gives back the total less what went before.
    const Sale two = sell({CartItem(milk, 3), CartItem(bread, 1)}, rub(69), {}, rub(1));
    const QList<SaleLine> twoLines = lines(two.id());
    const qint64 part = giveBack(two.id(), {{.quantity = 1, .saleItemId = twoLines[0].id()}});
    repo->returnSale(two.id());
    const qint64 rest = scalar(QStringLiteral("SELECT MAX(id) FROM sale_returns"));
    // The partial and whole-receipt refunds add up to exactly the amount paid.
    EXPECT_EQ(returnRow(part).value(QStringLiteral("total_minor")).toLongLong() +
                  returnRow(rest).value(QStringLiteral("total_minor")).toLongLong(),
              two.totalMoney().minor());
}

TEST_F(SaleReturnsTest, AMixedSaleGetsItsCashPartBackFromTheDrawer)
{
    // 75,00: 50,00 by card, 25,00 in cash.
    const Sale sale = sell({CartItem(milk, 3), CartItem(bread, 1.125)}, rub(100), rub(50));
    ASSERT_EQ(sale.totalMoney(), rub(75));
    ASSERT_EQ(sale.cashMoney(), rub(25));
    const QList<SaleLine> sold = lines(sale.id());
    const Money drawer = repo->cashOnHand();

    // The first 30,00 back: the 25,00 of cash from the drawer, 5,00 cashless.
    giveBack(sale.id(), {{.quantity = 3, .saleItemId = sold[0].id()}});
    EXPECT_EQ(repo->cashOnHand(), drawer - rub(25));
    // The rest is all cashless: the cash part has been given back.
    repo->returnSale(sale.id());
    EXPECT_EQ(repo->cashOnHand(), drawer - rub(25));
    // 30 + 45 = 75,00 over both returns.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT SUM(total_minor) FROM sale_returns WHERE sale_id = ?"), {sale.id()}),
        7500);
    // Only the first return moved cash.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM cash_movements WHERE type = 'return'")), 1);
}

TEST_F(SaleReturnsTest, ALineWhoseProductWasDeletedComesBackOnPaperOnly)
{
    const Sale sale = sell({CartItem(milk, 2), CartItem(bread, 1)}, rub(60));
    // Milk is deleted after the sale, so its line no longer points to a product.
    repo->deleteProducts({milk.id()});
    // Counts taken after the deletion, so only the return's rows add to them.
    const qint64 movements = scalar(QStringLiteral("SELECT COUNT(*) FROM stock_movements"));
    const qint64 batches = scalar(QStringLiteral("SELECT COUNT(*) FROM stock_batches"));

    repo->returnSale(sale.id());
    const QList<SaleLine> after = lines(sale.id());
    // The milk line is marked as returned in full.
    EXPECT_DOUBLE_EQ(after[0].returnedQuantity(), 2);
    // The return line keeps the name with no product.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM sale_return_items WHERE product_id IS NULL AND name = 'Молоко'")),
              1);
    // Only the bread goes back into stock.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM stock_movements")), movements + 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM stock_batches")), batches + 1);
    // 20 − 1 sold + 1 returned.
    EXPECT_DOUBLE_EQ(stockOf(bread), 20);
    EXPECT_TRUE(repo->saleDetails(sale.id()).sale.returnedAt().has_value());
}
