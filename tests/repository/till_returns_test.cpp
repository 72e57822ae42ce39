/*
 * Tests the repository's return-screen reads and the returns they lead to: finding a sale from
 * typed or scanned text, planning a partial return, paying it and reading its details back, and
 * the rights and shift rules around them. Each test starts from SetUp's state: the administrator's
 * shift is open with 1 000,00 deposited, and there is a piece product and a product sold by the
 * kilogram. Tests sell through sell() and check each refusal by the message userErrorOf returns,
 * where an empty string means the call went through.
 */
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"

using namespace vildo;

namespace {

using vildo::test::notPermitted;
using vildo::test::rub;

// The till's reads for a return: the administrator sells in his open shift with 1 000,00 in the drawer.
class TillReturnsTest : public test::RepositoryTest
{
protected:
    // Reassigned in every SetUp, so each test gets freshly saved products with the stock given
    // here.
    Product milk, cheese;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
        repo->openShift(administratorId);
        // The deposit is the cash that later cash refunds are paid from; the test on a lacking
        // drawer withdraws most of it again.
        repo->moveCash(rub(1000), QStringLiteral("размен"), CashMovementType::deposit);
        milk = repo->saveProduct(
            {.name = QStringLiteral("Молоко"), .price = rub(10), .cost = rub(6), .stock = 20});
        // The кг unit makes this product's sale lines report inFractions, against the default unit
        // of milk, which is read back as шт.
        cheese = repo->saveProduct({.name = QStringLiteral("Сыр весовой"),
                                    .unit = QStringLiteral("кг"),
                                    .price = rub(900),
                                    .cost = rub(600),
                                    .stock = 5});
    }

    // Passes empty values for createSale's two middle arguments; cashless defaults to zero, so a
    // sale paid only in cash needs just the cart and the cash.
    Sale sell(const QList<CartItem>& cart, Money cash, Money cashless = {})
    {
        return repo->createSale(cash, cashless, {}, {}, cart);
    }
};

} // namespace

TEST_F(TillReturnsTest, ASaleIsFoundByItsNumberOrItsReceiptCodeAndRefusedWithTheReason)
{
    const Sale sale = sell({CartItem(milk, 2), CartItem(cheese, 0.456)}, rub(500));
    // Sold and returned in full, to give the "already returned" refusal a real sale number.
    const Sale returned = sell({CartItem(milk, 1)}, rub(10));
    repo->returnSale(returned.id());
    // The third sale is made in the new store, and the current store is then set back to the first
    // sale's store, so every lookup below runs from the store where sale was made.
    const Store other = repo->saveStore(std::nullopt, QStringLiteral("У вокзала"), {});
    repo->setCurrentStoreId(other.id());
    const Sale elsewhere = sell({CartItem(milk, 1)}, rub(10));
    repo->setCurrentStoreId(sale.storeId().value());

    const QString id = QString::number(sale.id());
    struct Case
    {
        QString typed;
        QString refusal; // empty: the sale is found
    };
    // The first five inputs should all reach the same sale: the bare number, the number with № and
    // spaces, its receipt code, an "s00" form and the number after a stray Cyrillic letter. The
    // rest are refused: empty, malformed, zero, an unknown number, a returned sale and a sale from
    // the other store.
    const Case cases[] = {
        {id, {}},
        {QStringLiteral(" №") + id + QStringLiteral(" "), {}},
        {receiptCode(sale.id()), {}},
        {QStringLiteral("s00") + id, {}},
        {QStringLiteral("Ы") + id, {}}, // a scanner in a Russian keyboard layout
        {QString(), QStringLiteral("Введите номер чека или отсканируйте код с чека")},
        {QStringLiteral("4600000000001x"), QStringLiteral("Введите номер чека или отсканируйте код с чека")},
        {QStringLiteral("0"), QStringLiteral("Введите номер чека или отсканируйте код с чека")},
        {QStringLiteral("9999"), QStringLiteral("Чек №9999 не найден")},
        {QString::number(returned.id()), QStringLiteral("Этот чек уже возвращён")},
        {receiptCode(elsewhere.id()),
         QStringLiteral("Чек №%1 продан в точке «У вокзала»: вернуть его можно только там")
             .arg(elsewhere.id())},
    };
    for (const Case& c : cases) {
        ReturnableSale found;
        EXPECT_EQ(userErrorOf([&] { found = repo->saleForReturn(c.typed); }), c.refusal)
            << c.typed.toStdString();
        // On a refusal found keeps its default value, so its contents are not checked.
        if (!c.refusal.isEmpty())
            continue;
        EXPECT_EQ(found.sale.id(), sale.id()) << c.typed.toStdString();
        // The lines come back in cart order: milk first, then the cheese.
        ASSERT_EQ(found.lines.size(), 2);
        EXPECT_EQ(found.lines[0].unit, QStringLiteral("шт"));
        EXPECT_FALSE(found.lines[0].inFractions);
        EXPECT_EQ(found.lines[1].unit, QStringLiteral("кг"));
        EXPECT_TRUE(found.lines[1].inFractions);
    }
    // Taken back elsewhere neither as a whole nor in part.
    const QString elsewhereRefusal = cases[std::size(cases) - 1].refusal;
    // The other-store refusal is the last case; reusing its text shows that a whole return and a
    // partial one are refused with the same message.
    EXPECT_EQ(userErrorOf([&] { repo->returnSale(elsewhere.id()); }), elsewhereRefusal);
    // Reading the other store's sale lines is not refused; only taking goods back is.
    const qint64 line = repo->saleLines(elsewhere.id())[0].id();
    EXPECT_EQ(userErrorOf([&] {
                  repo->returnSaleItems({{.quantity = 1, .saleItemId = line}}, elsewhere.id(),
                                        QStringLiteral("брак"));
              }),
              elsewhereRefusal);
}

// The plan shown before confirming is what the return then pays, line by line and split the same way.
TEST_F(TillReturnsTest, ThePlanShownIsWhatTheReturnPaysAndItsReceiptRepeatsIt)
{
    // 3 × 10,00 + 0,5 kg × 900,00 = 480,00: 400,00 by card, 80,00 in cash.
    const Sale sale = sell({CartItem(milk, 3), CartItem(cheese, 0.5)}, rub(80), rub(400));
    const QList<SaleLine> lines = repo->saleLines(sale.id());
    const QList<ReturnRequestLine> request{{.quantity = 2, .saleItemId = lines[0].id()},
                                           {.quantity = 0.125, .saleItemId = lines[1].id()}};
    // Lines: 2 × 10,00 = 20,00 and 0,125 × 900,00 = 112,50, so 132,50 in all. Cash goes back
    // first, up to the 80,00 paid in cash, and the remaining 132,50 − 80,00 = 52,50 goes to the
    // card.
    const ReturnPlan plan = repo->planReturn(request, sale.id());
    EXPECT_EQ(plan.lineRefunds, (QList<Money>{rub(20), Money::fromMinor(11250)}));
    EXPECT_EQ(plan.total, Money::fromMinor(13250));
    EXPECT_EQ(plan.cash, rub(80));
    EXPECT_EQ(plan.cashless, Money::fromMinor(5250));
    EXPECT_EQ(plan.blocked, QString());

    const Money drawer = repo->cashOnHand();
    // Moving the clock an hour keeps the return's createdAt apart from the sale's, so the two
    // checks below cannot pass by accident.
    clock->advanceSeconds(3600);
    const qint64 returnId = repo->returnSaleItems(request, sale.id(), QStringLiteral("не подошёл"));
    // Only the cash part leaves the drawer; the 52,50 refunded to the card does not change
    // cashOnHand.
    EXPECT_EQ(repo->cashOnHand(), drawer - plan.cash);
    const SaleReturnDetails details = repo->saleReturnDetails(returnId);
    EXPECT_EQ(details.saleId, sale.id());
    EXPECT_EQ(details.number, QStringLiteral("ВЗ-2024-000001"));
    EXPECT_EQ(details.reason, QStringLiteral("не подошёл"));
    EXPECT_EQ(details.createdAt, clock->now());
    EXPECT_EQ(details.saleCreatedAt, sale.createdAt());
    EXPECT_EQ(details.total, plan.total);
    EXPECT_EQ(details.cash, plan.cash);
    EXPECT_EQ(details.cashless, plan.cashless);
    ASSERT_EQ(details.lines.size(), 2);
    EXPECT_EQ(details.lines[1].name, QStringLiteral("Сыр весовой"));
    EXPECT_DOUBLE_EQ(details.lines[1].quantity, 0.125);
    EXPECT_EQ(details.lines[1].unit, QStringLiteral("кг"));
    // Per-line refunds add up to exactly the plan's total, so a rounded split between lines cannot
    // lose or gain a kopeck.
    EXPECT_EQ(details.lines[0].refund + details.lines[1].refund, plan.total);

    // The next return's plan knows the cash is all given back: the rest goes to the card.
    const ReturnPlan rest = repo->planReturn({{.quantity = 1, .saleItemId = lines[0].id()}}, sale.id());
    EXPECT_EQ(rest.cash, Money::zero());
    EXPECT_EQ(rest.cashless, rub(10));
    // Its receipt shows only its own lines, with the refund the replay gives them.
    const qint64 second = repo->returnSaleItems({{.quantity = 1, .saleItemId = lines[0].id()}}, sale.id(),
                                                QStringLiteral("брак"));
    const SaleReturnDetails secondDetails = repo->saleReturnDetails(second);
    ASSERT_EQ(secondDetails.lines.size(), 1);
    EXPECT_EQ(secondDetails.lines[0].refund, rub(10));
    // An id ten past the last return matches no return, so the details read is refused.
    EXPECT_EQ(userErrorOf([&] { repo->saleReturnDetails(second + 10); }),
              QStringLiteral("Возврат не найден"));
}

TEST_F(TillReturnsTest, APlanWhoseCashTheDrawerLacksSaysSoAndARequestTooLargeIsRefused)
{
    // 3 milk for 30,00 in cash; the collection below leaves exactly 15,00 in the drawer.
    const Sale sale = sell({CartItem(milk, 3)}, rub(30));
    const qint64 line = repo->saleLines(sale.id())[0].id();
    repo->moveCash(repo->cashOnHand() - rub(15), QStringLiteral("инкассация"), CashMovementType::collection);
    // One milk needs 10,00 in cash, which fits in 15,00; two need 20,00, which does not. A
    // shortfall is reported in blocked rather than raised as an error.
    EXPECT_EQ(repo->planReturn({{.quantity = 1, .saleItemId = line}}, sale.id()).blocked, QString());
    EXPECT_EQ(repo->planReturn({{.quantity = 2, .saleItemId = line}}, sale.id()).blocked,
              QStringLiteral("В кассе недостаточно наличных для возврата"));
    // Asking for more than was sold is an error, not a blocked plan; the message gives the sold
    // and already returned amounts.
    EXPECT_EQ(userErrorOf([&] { repo->planReturn({{.quantity = 4, .saleItemId = line}}, sale.id()); }),
              QStringLiteral("По позиции «Молоко» можно вернуть не больше 3 — продано 3, уже возвращено 0"));
    EXPECT_EQ(userErrorOf([&] { repo->planReturn({}, sale.id()); }),
              QStringLiteral("Выберите, что возвращается"));
}

// "returns" alone opens the return screen's reads; "sell" alone opens none of them.
TEST_F(TillReturnsTest, TheReadsNeedTheReturnsRightOnlyAndListTheOwnShiftsSales)
{
    const Sale before = sell({CartItem(milk, 1)}, rub(10));
    // The third argument lists the employee's rights; the returner has sell and returns, the
    // seller only sell.
    const qint64 returner =
        addEmployee(QStringLiteral("Нина"), QStringLiteral("cashier"), QStringLiteral("sell,returns"));
    const qint64 seller =
        addEmployee(QStringLiteral("Олег"), QStringLiteral("cashier"), QStringLiteral("sell"));
    const qint64 line = repo->saleLines(before.id())[0].id();

    actAs(seller);
    // All four reads are refused for lack of the right. saleReturnDetails(1) is refused even
    // though no return has been made yet, which shows the rights check runs before the lookup.
    for (const auto& read : std::initializer_list<std::function<void()>>{
             [&] { repo->saleForReturn(QString::number(before.id())); }, [&] { repo->shiftSalesForReturn(); },
             [&] { repo->planReturn({{.quantity = 1, .saleItemId = line}}, before.id()); },
             [&] { repo->saleReturnDetails(1); }})
        EXPECT_EQ(userErrorOf(read), notPermitted);

    actAs(returner);
    // The returner has no open shift yet, so there is nothing to list.
    EXPECT_TRUE(repo->shiftSalesForReturn().isEmpty());
    repo->openShift(returner);
    const Sale first = sell({CartItem(milk, 1)}, rub(10));
    const Sale second = sell({CartItem(milk, 2)}, rub(20));
    QList<qint64> listed;
    for (const Sale& sale : repo->shiftSalesForReturn())
        listed.append(sale.id());
    // Only the returner's own shift is listed, newest first; the administrator's earlier sale is
    // not in the list.
    EXPECT_EQ(listed, (QList<qint64>{second.id(), first.id()}));
    // A sale outside the list can still be found by its number.
    EXPECT_EQ(repo->saleForReturn(QString::number(before.id())).sale.id(), before.id());
}
