#include "data/db/sqlite.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"

#include <QFile>

using namespace vildo;

namespace {

using vildo::test::nb;
using vildo::test::notPermitted;
using vildo::test::rub;

// Local times in the small hours: the stored UTC texts fall on the day before.
QDateTime at(int month, int day, int hour = 1, int minute = 30)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

// A cashier who may only sell sells to the shop's regular customers; the administrator keeps the books.
class CustomerSalesTest : public test::RepositoryTest
{
protected:
    qint64 cashier = 0;
    Product coffee;
    Customer anna;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        clock->set(at(3, 2));
        actAs(administratorId);
        coffee = repo->saveProduct({.name = QStringLiteral("Кофе"), .price = rub(500), .cost = rub(300),
                                    .stock = 20});
        anna = repo->saveCustomer(std::nullopt, QStringLiteral("Анна"), QStringLiteral("+7 912 345-67-89"),
                                  {}, {}, 5, rub(1000), {});
        cashier = addEmployee(QStringLiteral("Оля"), QStringLiteral("cashier"), QStringLiteral("sell"));
        actAs(cashier);
        repo->openShift(cashier);
    }

    Sale sellTo(qint64 customerId, double quantity, Money credit, Money cash, Money cashless = {},
                Money discount = {})
    {
        return repo->createSale(cash, cashless, discount, {}, {CartItem(coffee, quantity)},
                                CustomerSale{customerId, credit});
    }

    qint64 scalar(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toLongLong();
    }

    // Everything a sale writes, so a refused one can be shown to have left no trace.
    QList<qint64> footprint()
    {
        return {scalar(QStringLiteral("SELECT COUNT(*) FROM sales")),
                scalar(QStringLiteral("SELECT COALESCE(SUM(credit_minor), 0) FROM sales")),
                scalar(QStringLiteral("SELECT COUNT(*) FROM sale_items")),
                scalar(QStringLiteral("SELECT COUNT(*) FROM stock_movements")),
                scalar(QStringLiteral("SELECT CAST(SUM(stock) * 1000 AS INTEGER) FROM products")),
                scalar(QStringLiteral("SELECT COUNT(*) FROM cash_movements")),
                auditCount()};
    }
};

} // namespace

// 2 × 500,00 with Anna's 5 %: 950,00 due, 300,00 of it owed, 650,00 paid in cash. The sale counts as sold on
// its day; the 300,00 is income only on the day Anna repays it.
TEST_F(CustomerSalesTest, DiscountAndCreditOnTheAccountAndIncomeOnTheRepaymentDay)
{
    // The cashier holds no "give_discount": the customer's own discount needs none.
    const Sale sale = sellTo(anna.id(), 2, rub(300), rub(700));
    EXPECT_EQ(sale.totalMoney(), rub(950));
    EXPECT_EQ(sale.discountMoney(), rub(50));
    EXPECT_EQ(sale.customerId(), anna.id());
    EXPECT_EQ(sale.creditMoney(), rub(300));
    EXPECT_EQ(sale.cashMoney(), rub(650));
    EXPECT_EQ(sale.cashlessMoney(), Money());
    EXPECT_EQ(sale.changeDueMoney(), rub(50));
    EXPECT_EQ(sale.paymentMethod(), QStringLiteral("cash"));
    const QList<SaleLine> lines = repo->saleLines(sale.id());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].discountMoney(), rub(50));
    EXPECT_EQ(lines[0].discountReason(), QStringLiteral("Скидка покупателя 5 %"));
    // Only what was paid in cash went into the drawer.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(SUM(amount_minor), 0) FROM cash_movements WHERE "
                                    "ref_type = 'sale' AND ref_id = ?"),
                     {sale.id()}),
              rub(650).minor());

    CustomerAccount account = repo->customerAccount(anna.id());
    EXPECT_EQ(account.charged, rub(300));
    EXPECT_EQ(account.balanceMoney(), rub(300));
    EXPECT_EQ(account.availableCreditMoney(), rub(700));
    QList<CustomerStatementLine> statement = repo->customerStatement(anna.id());
    ASSERT_EQ(statement.size(), 1);
    EXPECT_EQ(statement[0].title, QStringLiteral("Покупка в долг"));
    EXPECT_EQ(statement[0].reference, QStringLiteral("Чек №%1").arg(sale.id()));
    EXPECT_EQ(statement[0].charged, rub(300));
    EXPECT_EQ(statement[0].balance, rub(300));

    // Three days later, just after local midnight, Anna repays the debt in cash.
    clock->set(at(3, 5, 0, 20));
    actAs(administratorId);
    const qint64 repayment = repo->payFromCustomer(rub(300), anna.id(), CustomerPaymentKind::repayment,
                                                   PaymentMethod::cash, QStringLiteral("за кофе"));
    account = repo->customerAccount(anna.id());
    EXPECT_EQ(account.balanceMoney(), Money());
    statement = repo->customerStatement(anna.id());
    ASSERT_EQ(statement.size(), 2);
    EXPECT_EQ(statement[1].title, QStringLiteral("Погашение долга"));
    EXPECT_EQ(statement[1].paid, rub(300));
    EXPECT_EQ(statement[1].balance, Money());

    const QList<IncomeRegisterRow> days = repo->taxIncomeRegister(at(3, 1, 0, 0), at(3, 31, 0, 0));
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].date.date(), QDate(2026, 3, 2));
    EXPECT_EQ(days[0].totalMoney(), rub(650));
    EXPECT_EQ(days[1].date.date(), QDate(2026, 3, 5));
    EXPECT_EQ(days[1].cash, rub(300));
    EXPECT_EQ(repo->taxIncomeTotal(at(3, 1, 0, 0), at(3, 31, 0, 0)), rub(950));
    // The sale's day alone holds only what was paid that day.
    EXPECT_EQ(repo->taxIncomeTotal(at(3, 2, 0, 0), at(3, 2, 0, 0)), rub(650));

    const QList<KudirRow> book = repo->kudirRows(at(3, 1, 0, 0), at(3, 31, 0, 0));
    ASSERT_EQ(book.size(), 2);
    EXPECT_EQ(book[0].document, QStringLiteral("Чек №%1").arg(sale.id()));
    EXPECT_EQ(book[0].income, rub(650));
    EXPECT_TRUE(book[0].description.contains(nb("в долг 300,00_₽ — доход при погашении")))
        << book[0].description.toStdString();
    EXPECT_EQ(book[1].at.date(), QDate(2026, 3, 5));
    EXPECT_EQ(book[1].document, QStringLiteral("Погашение долга №%1").arg(repayment));
    EXPECT_EQ(book[1].income, rub(300));

    // The reports still count the sale as sold, in full, on its own day.
    const ReportSummary report = repo->reportSummary(at(3, 2, 0, 0), at(3, 2, 0, 0));
    EXPECT_EQ(report.revenueMoney(), rub(950));
    EXPECT_EQ(report.salesCount, 1);
}

// The shift's card takings are what the card paid, not what the customer put on his account.
TEST_F(CustomerSalesTest, ACardSalePartlyOnCreditCountsOnlyTheCardInTheShift)
{
    const Sale sale = sellTo(anna.id(), 1, rub(175), {}, rub(300));
    EXPECT_EQ(sale.paymentMethod(), QStringLiteral("card"));
    const ShiftReport report = repo->shiftReport(*sale.shiftId());
    EXPECT_EQ(report.cardTotal, rub(300));
    EXPECT_EQ(report.cashSales, Money());
}

TEST_F(CustomerSalesTest, RefusalsWriteNothing)
{
    const Customer boris = [this] {
        actAs(administratorId);
        const Customer saved =
            repo->saveCustomer(std::nullopt, QStringLiteral("Борис"), {}, {}, {}, 0, {}, {});
        const Customer gone = repo->saveCustomer(std::nullopt, QStringLiteral("Гена"), {}, {}, {}, 0, {}, {});
        repo->archiveCustomer(gone.id());
        actAs(cashier);
        return saved;
    }();
    // Anna already owes 800,00 of her 1 000,00.
    sellTo(anna.id(), 2, rub(800), rub(150));
    const QList<qint64> before = footprint();

    struct Case
    {
        const char* label;
        qint64 customerId;
        double quantity;
        Money credit, cash, discount;
        QString message;
    };
    const Case refused[] = {
        {"over the limit", anna.id(), 1, rub(300), rub(200), {},
         nb("Лимит долга «Анна» — 1_000,00_₽: в долг можно ещё не больше 200,00_₽")},
        {"no limit", boris.id(), 1, rub(100), rub(400), {},
         QStringLiteral("Покупателю «Борис» продажа в долг не разрешена")},
        {"more than the total", anna.id(), 1, rub(480), rub(0), {},
         QStringLiteral("В долг нельзя больше суммы чека")},
        {"negative credit", anna.id(), 1, rub(-1), rub(500), {},
         QStringLiteral("Сумма в долг не может быть отрицательной")},
        {"archived", boris.id() + 1, 1, {}, rub(500), {}, QStringLiteral("Покупатель не найден")},
        {"unknown", 999, 1, {}, rub(500), {}, QStringLiteral("Покупатель не найден")},
        // What the cashier would add to the customer's discount still needs the right.
        {"cashier's discount", anna.id(), 1, {}, rub(500), rub(10), notPermitted},
        // The credit leaves 275,00 to pay of 475,00.
        {"short of cash", anna.id(), 1, rub(200), rub(100), {},
         QStringLiteral("Недостаточно оплаты: требуется ") + rub(275).toString()},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(userErrorOf([&] { sellTo(c.customerId, c.quantity, c.credit, c.cash, {}, c.discount); }),
                  c.message)
            << c.label;
        EXPECT_EQ(footprint(), before) << c.label;
    }
    EXPECT_EQ(repo->customerAccount(anna.id()).balanceMoney(), rub(800));

    // Exactly what is left of the limit passes; the whole sale on credit puts nothing into the drawer and
    // nothing into the book of income until it is repaid.
    actAs(administratorId);
    repo->payFromCustomer(rub(275), anna.id(), CustomerPaymentKind::repayment, PaymentMethod::card, {});
    const Money drawer = repo->cashOnHand();
    actAs(cashier);
    const Sale owed = sellTo(anna.id(), 1, rub(475), {});
    EXPECT_EQ(owed.totalMoney(), rub(475));
    EXPECT_EQ(owed.creditMoney(), rub(475));
    EXPECT_EQ(owed.cashMoney(), Money());
    EXPECT_EQ(repo->customerAccount(anna.id()).availableCreditMoney(), Money());
    actAs(administratorId);
    EXPECT_EQ(repo->cashOnHand(), drawer);
    for (const KudirRow& row : repo->kudirRows(at(3, 1, 0, 0), at(3, 31, 0, 0)))
        EXPECT_NE(row.document, QStringLiteral("Чек №%1").arg(owed.id()));
}

// Card and bank money from customers is cashless income; an advance is income when received and money
// given back lowers the income of its own day.
TEST_F(CustomerSalesTest, CustomersPaymentsInTheIncomeRegisterByKindAndMethod)
{
    actAs(administratorId);
    repo->payFromCustomer(rub(100), anna.id(), CustomerPaymentKind::repayment, PaymentMethod::card, {});
    repo->payFromCustomer(rub(400), anna.id(), CustomerPaymentKind::advance, PaymentMethod::bank, {});
    clock->set(at(3, 3));
    repo->payFromCustomer(rub(150), anna.id(), CustomerPaymentKind::refund, PaymentMethod::card, {});

    const QList<IncomeRegisterRow> days = repo->taxIncomeRegister(at(3, 1, 0, 0), at(3, 31, 0, 0));
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].card, rub(500));
    EXPECT_EQ(days[0].cash, Money());
    EXPECT_EQ(days[1].refunds, rub(150));
    EXPECT_EQ(repo->taxIncomeTotal(at(3, 1, 0, 0), at(3, 31, 0, 0)), rub(350));
    QStringList book;
    for (const KudirRow& row : repo->kudirRows(at(3, 1, 0, 0), at(3, 31, 0, 0)))
        book << row.document.section(QLatin1Char(' '), 0, -2) + QLatin1Char(' ') + row.income.format();
    EXPECT_EQ(book, (QStringList{QStringLiteral("Погашение долга 100,00"), QStringLiteral("Аванс 400,00"),
                                 QStringLiteral("Возврат денег -150,00")}));
}

TEST_F(CustomerSalesTest, TheTillFindsACustomerByCardPhoneOrName)
{
    actAs(administratorId);
    const Customer boris =
        repo->saveCustomer(std::nullopt, QStringLiteral("Борис"), QStringLiteral("8 (495) 111-22-33"), {}, {},
                           0, {}, {});
    const Customer gone = repo->saveCustomer(std::nullopt, QStringLiteral("Гена"),
                                             QStringLiteral("84951112233"), {}, {}, 0, {}, {});
    repo->archiveCustomer(gone.id());
    actAs(cashier);

    const auto names = [this](const QString& text) {
        QStringList found;
        for (const Customer& customer : repo->findCustomersAtTill(text))
            found << customer.name();
        return found;
    };
    const struct
    {
        QString text;
        QStringList found;
    } cases[] = {
        {customer_cards::codeOf(anna.id()), {QStringLiteral("Анна")}},
        {QStringLiteral(" ") + customer_cards::codeOf(boris.id()) + QStringLiteral("\n"),
         {QStringLiteral("Борис")}},
        // An archived customer's card finds nobody.
        {customer_cards::codeOf(gone.id()), {}},
        // The same phone however it is written.
        {QStringLiteral("89123456789"), {QStringLiteral("Анна")}},
        {QStringLiteral("+7 (495) 111 22 33"), {QStringLiteral("Борис")}},
        // Part of a phone or a name is searched as the customers page searches.
        {QStringLiteral("345-67"), {QStringLiteral("Анна")}},
        {QStringLiteral("бор"), {QStringLiteral("Борис")}},
        {QStringLiteral("Вася"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(c.text), c.found) << c.text.toStdString();
}

// A return of goods bought on credit first writes off what the customer still owes for the sale; only the
// rest is money, cash first up to what the sale took in cash, then to the card. The plan shown before
// shows the same three parts.
TEST_F(CustomerSalesTest, AReturnWritesOffTheDebtFirstAndPaysBackOnlyTheRest)
{
    struct Case
    {
        const char* label;
        Money credit, cash, cashless; // of a sale of 2 × 500,00 (1 000,00; 5 % off: 950,00)
        Money repaid, advance;        // paid in before the return
        double first;                 // an earlier return of this many, 0 for none
        Money debt, drawer, card;     // what returning one (or the last) coffee does
        Money balance;                // what he owes after
    };
    const Case cases[] = {
        {"wholly on credit", rub(950), {}, {}, {}, {}, 0, rub(475), {}, {}, rub(475)},
        {"part on credit, rest in cash", rub(300), rub(650), {}, {}, {}, 0, rub(300), rub(175), {}, {}},
        {"part on credit, rest by card", rub(300), {}, rub(650), {}, {}, 0, rub(300), {}, rub(175), {}},
        {"debt repaid in part", rub(950), {}, {}, rub(700), {}, 0, rub(250), {}, rub(225), {}},
        {"debt repaid and an advance", rub(300), rub(650), {}, rub(300), rub(100), 0, {}, rub(475), {},
         rub(-100)},
        // The first coffee wrote off 475,00 of the 600,00: only 125,00 is left to write off.
        {"earlier return wrote off part", rub(600), rub(350), {}, {}, {}, 1, rub(125), rub(350), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        actAs(administratorId);
        const Customer buyer =
            repo->saveCustomer(std::nullopt, QString::fromUtf8(c.label), {}, {}, {}, 5, rub(2000), {});
        actAs(cashier);
        const Sale sale = sellTo(buyer.id(), 2, c.credit, c.cash, c.cashless);
        actAs(administratorId);
        if (c.repaid > Money())
            repo->payFromCustomer(c.repaid, buyer.id(), CustomerPaymentKind::repayment, PaymentMethod::card, {});
        if (c.advance > Money())
            repo->payFromCustomer(c.advance, buyer.id(), CustomerPaymentKind::advance, PaymentMethod::card, {});
        const qint64 line = repo->saleLines(sale.id()).first().id();
        if (c.first > 0)
            repo->returnSaleItems({{c.first, line}}, sale.id(), QStringLiteral("Возврат"));

        const ReturnPlan plan = repo->planReturn({{1, line}}, sale.id());
        EXPECT_EQ(plan.total, rub(475));
        EXPECT_EQ(plan.debt, c.debt);
        EXPECT_EQ(plan.cash, c.drawer);
        EXPECT_EQ(plan.cashless, c.card);
        const Money drawer = repo->cashOnHand();
        const qint64 returnId = repo->returnSaleItems({{1, line}}, sale.id(), QStringLiteral("Не подошёл"));
        EXPECT_EQ(drawer - repo->cashOnHand(), c.drawer);
        const SaleReturnDetails details = repo->saleReturnDetails(returnId);
        EXPECT_EQ(details.debt, c.debt);
        EXPECT_EQ(details.cash, c.drawer);
        EXPECT_EQ(details.cashless, c.card);
        EXPECT_EQ(repo->customerAccount(buyer.id()).balanceMoney(), c.balance);
    }
}

// Sold on the 2nd with 300,00 on credit and brought back whole on the 3rd: the statement shows the debt
// written off, and the income register and the book take back only the 650,00 paid, so the sale and its
// return leave no income.
TEST_F(CustomerSalesTest, AReturnOnCreditTakesBackOnlyTheMoneyPaidFromIncome)
{
    const Sale sale = sellTo(anna.id(), 2, rub(300), rub(650));
    clock->set(at(3, 3));
    actAs(administratorId);
    repo->returnSale(sale.id());

    const QList<CustomerStatementLine> statement = repo->customerStatement(anna.id());
    ASSERT_EQ(statement.size(), 2);
    EXPECT_EQ(statement[1].title, QStringLiteral("Возврат товара"));
    EXPECT_EQ(statement[1].reference, QStringLiteral("Чек №%1").arg(sale.id()));
    EXPECT_EQ(statement[1].paid, rub(300));
    EXPECT_EQ(statement[1].balance, Money());
    EXPECT_TRUE(repo->customerDebts().isEmpty());

    const QList<IncomeRegisterRow> days = repo->taxIncomeRegister(at(3, 1, 0, 0), at(3, 31, 0, 0));
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[1].date.date(), QDate(2026, 3, 3));
    EXPECT_EQ(days[1].refunds, rub(650));
    EXPECT_EQ(repo->taxIncomeTotal(at(3, 1, 0, 0), at(3, 31, 0, 0)), Money());
    Money book;
    for (const KudirRow& row : repo->kudirRows(at(3, 1, 0, 0), at(3, 31, 0, 0)))
        book = book + row.income;
    EXPECT_EQ(book, Money());
    // The reports count the goods sold and brought back in full.
    EXPECT_EQ(repo->reportSummary(at(3, 1, 0, 0), at(3, 31, 0, 0)).returnsRevenue, rub(950));
}

// A card the shop had printed elsewhere carries its own code; customers without one keep the code derived
// from their number. Each code finds one customer.
TEST_F(CustomerSalesTest, AnOwnCardCodeFindsItsCustomerAndNoCodeServesTwo)
{
    actAs(administratorId);
    const Customer boris = repo->saveCustomer(std::nullopt, QStringLiteral("Борис"), {}, {}, {}, 0, {}, {},
                                              QStringLiteral(" 4600000012345 "));
    EXPECT_EQ(boris.cardCode(), QStringLiteral("4600000012345"));
    // An edit that does not name the code keeps it.
    EXPECT_EQ(repo->saveCustomer(boris.id(), QStringLiteral("Борис Н."), {}, {}, {}, 0, {}, {}).cardCode(),
              QStringLiteral("4600000012345"));

    const auto found = [this](const QString& text) {
        QStringList names;
        for (const Customer& customer : repo->findCustomersAtTill(text))
            names << customer.name();
        return names;
    };
    EXPECT_EQ(found(QStringLiteral("4600000012345")), QStringList{QStringLiteral("Борис Н.")});
    // Boris's derived code gave way to his own card; Anna, without one, keeps hers.
    EXPECT_EQ(found(customer_cards::codeOf(boris.id())), QStringList());
    EXPECT_EQ(found(customer_cards::codeOf(anna.id())), QStringList{QStringLiteral("Анна")});

    const struct
    {
        QString code;
        QString refusal;
    } refused[] = {
        {QStringLiteral("4600000012345"), QStringLiteral("Код карты «4600000012345» уже у покупателя «Борис Н.»")},
        {customer_cards::codeOf(boris.id()),
         QStringLiteral("Код карты «%1» совпадает с кодом карты другого покупателя")
             .arg(customer_cards::codeOf(boris.id()))},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(userErrorOf([&] {
                      repo->saveCustomer(anna.id(), QStringLiteral("Анна"), {}, {}, {}, 5, rub(1000), {}, c.code);
                  }),
                  c.refusal);
        EXPECT_EQ(repo->customerById(anna.id())->cardCode(), QString());
    }
    // Her own derived code as her card is hers; clearing the code gives the derived one back to Boris.
    repo->saveCustomer(anna.id(), QStringLiteral("Анна"), {}, {}, {}, 5, rub(1000), {}, customer_cards::codeOf(anna.id()));
    repo->saveCustomer(boris.id(), QStringLiteral("Борис Н."), {}, {}, {}, 0, {}, {}, QString());
    EXPECT_EQ(found(customer_cards::codeOf(boris.id())), QStringList{QStringLiteral("Борис Н.")});
    EXPECT_EQ(found(customer_cards::codeOf(anna.id())), QStringList{QStringLiteral("Анна")});
}

// The sales export names what was owed: a sale owed in full with its own word, a split one with its parts.
TEST_F(CustomerSalesTest, TheSalesExportNamesThePartOwed)
{
    const struct
    {
        Money credit, cash, cashless;
        QString payment;
    } cases[] = {
        {rub(475), {}, {}, QStringLiteral("В долг")},
        {rub(175), rub(300), {}, QStringLiteral("Наличные 300,00 + В долг 175,00")},
        {rub(175), {}, rub(300), QStringLiteral("Карта 300,00 + В долг 175,00")},
        {{}, rub(475), {}, QStringLiteral("Наличные")},
    };
    for (const auto& c : cases)
        sellTo(anna.id(), 1, c.credit, c.cash, c.cashless);
    actAs(administratorId);
    QFile file(repo->exportSalesCsv(at(3, 2), at(3, 2)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rows[i + 1].section(QLatin1Char(';'), 5, 5), cases[i].payment) << i;
}
