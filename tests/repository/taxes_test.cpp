/*
 * Tests the repository's tax figures: dated config lookups, the daily income register, the book of
 * income and expenses as CSV and as an export file, the checks on the tax right, and the USN
 * income and expense estimates. It also covers patents against their income limit, the deadline
 * calendar and a loss carried into the next year. Some tests write rows straight through
 * ReportRows or SQL; others go through real selling, returning, receiving and supplier payment
 * calls. Times are given in local time, while the stored stamps are UTC three hours earlier, so
 * sales in the small hours fall on the day before. TaxYearTest adds helpers for a year of
 * quarters.
 */
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"
#include "repository/report_rows.h"

#include <QFile>

#include <functional>
#include <tuple>
#include <utility>

namespace vildo::test {
namespace {

using vildo::test::rub;

// Local times in the small hours: a day earlier in the stored UTC texts.
QDateTime at(int month, int day, int hour = 1, int minute = 0)
{
    // Defaults to 01:00, which makes at(m, d) fall on the previous day in UTC.
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

class TaxesTest : public RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // Noon on 15 March is 09:00 in UTC, and the saved profile's configured_at expects that
        // value. The patent's daysLeft of 107 also counts from this day: 16 + 30 + 31 + 30 days to
        // 30 June.
        clock->set(QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
        // The figures need the tax right, which the administrator holds.
        actAs(administratorId);
    }

    ReportRows rows{[this]() -> db::Connection& { return db(); }};
};

TEST_F(TaxesTest, ConfigInForceOnTheDateOrAClearSentence)
{
    // The default rate is 6 % and the default patent limit is 60 000 000 ₽, before any row is
    // added.
    EXPECT_EQ(repo->taxConfigOn(QStringLiteral("usn_income_rate"), at(3, 1)).asNumber(), 6.0);
    EXPECT_EQ(repo->taxConfigOn(QStringLiteral("psn_income_limit"), at(3, 1)).asMoney(), rub(60000000));
    // A later row wins from its own day on.
    db().run(
        QStringLiteral("INSERT INTO tax_configs (code, value, valid_from) VALUES ('usn_income_rate', '4', "
                       "'2026-03-01')"));
    // The 4 % row starts on 1 March, so it applies on 2 March, while 20 February still gets the
    // default 6 %.
    EXPECT_EQ(repo->taxConfigOn(QStringLiteral("usn_income_rate"), at(3, 2)).asNumber(), 4.0);
    EXPECT_EQ(repo->taxConfigOn(QStringLiteral("usn_income_rate"), at(2, 20)).asNumber(), 6.0);

    // A 2025 period has no row in force, so the estimate fails with a sentence naming the missing
    // code.
    const QString before2026 =
        QStringLiteral("Для «usn_income_rate» нет значения, действующего на выбранную дату. "
                       "Обновите налоговые настройки.");
    EXPECT_EQ(userErrorOf([&] {
                  repo->usnIncomeEstimate(QDateTime(QDate(2025, 10, 1), QTime(0, 0)),
                                          QDateTime(QDate(2025, 12, 31), QTime(0, 0)));
              }),
              before2026);
    // The expense estimate names its own code, usn_expense_rate, in the same sentence.
    EXPECT_EQ(userErrorOf([&] {
                  repo->usnExpenseEstimate(QDateTime(QDate(2025, 10, 1), QTime(0, 0)),
                                           QDateTime(QDate(2025, 12, 30), QTime(0, 0)));
              }),
              QStringLiteral("Для «usn_expense_rate» нет значения, действующего на выбранную дату. "
                             "Обновите налоговые настройки."));
}

TEST_F(TaxesTest, IncomeRegisterByLocalDayWithReturnsOnTheirOwnDay)
{
    // 00:10 local on 2 March is still 1 March in UTC, yet the register groups it under the local 2
    // March.
    const qint64 cash = rows.sale(at(3, 2, 0, 10), rub(100).minor());
    rows.sale(at(3, 2, 2, 59), rub(50).minor(), 0, QStringLiteral("card"));
    // The mixed sale counts with the card one: 50 + 30 gives the 80 in the card column.
    rows.sale(at(3, 2, 2, 0), rub(30).minor(), 0, QStringLiteral("mixed"));
    // The 40 ₽ return goes on its own local day, 4 March, not on the day of its sale.
    rows.saleReturn(cash, at(3, 4, 0, 5), rub(40).minor());
    // The period ends on 4 March and takes that whole day, but not 5 March.
    rows.sale(at(3, 5, 0, 0), rub(999).minor()); // the day after the period

    // Two rows result: 2 March with 100 cash + 80 card = 180, and 4 March with only the return,
    // −40. The total is 180 − 40 = 140.
    const QList<IncomeRegisterRow> register_ = repo->taxIncomeRegister(at(3, 1, 0), at(3, 4, 0));
    ASSERT_EQ(register_.size(), 2);
    EXPECT_EQ(register_[0].date, QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    EXPECT_EQ(register_[0].cash, rub(100));
    EXPECT_EQ(register_[0].card, rub(80));
    EXPECT_EQ(register_[0].totalMoney(), rub(180));
    EXPECT_EQ(register_[1].date, QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
    EXPECT_EQ(register_[1].refunds, rub(40));
    EXPECT_EQ(register_[1].totalMoney(), rub(-40));
    EXPECT_EQ(repo->taxIncomeTotal(at(3, 1, 0), at(3, 4, 0)), rub(140));
}

TEST_F(TaxesTest, KudirTextOfASaleACardSaleAndReturns)
{
    // 123456 minor units print as 1 234,56, with a non-breaking space between thousands and a
    // decimal comma.
    const qint64 first = rows.sale(at(3, 5, 0, 30), 123456);
    const qint64 card = rows.sale(at(3, 5, 1, 0), 5000, 0, QStringLiteral("card"));
    // This return carries its own document number, which becomes the document column. The
    // unnumbered return below is named after the sale instead.
    rows.saleReturn(first, at(3, 6, 2, 0), 1000, 0, QStringLiteral("ВЗ-2026-000001"));
    rows.saleReturn(card, at(3, 6, 0, 15), 5000);

    // Rows are ordered by time, so the card return at 00:15 on 6 March comes before the 02:00 one.
    // The total is 1234,56 + 50 − 50 − 10 = 1224,56.
    const QString text = repo->kudirCsv(at(3, 1, 0), at(3, 31, 0));
    // The text starts with the UTF-8 byte order mark and a warning line. Fields are split by
    // semicolons, and text fields are quoted.
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "Предварительный расчёт. Перед отправкой проверьте данные с бухгалтером или налоговым "
        "консультантом.\n"
        "№;Дата;Документ;Содержание операции;Доход\n"
        "1;05.03.2026;\"Чек №" +
        QByteArray::number(first) +
        "\";\"Выручка от розничной продажи, наличные\";1\xC2\xA0"
        "234,56\n"
        "2;05.03.2026;\"Чек №" +
        QByteArray::number(card) +
        "\";\"Выручка от розничной продажи, безналичная оплата "
        "(сверьте дату с банковской выпиской)\";50,00\n"
        "3;06.03.2026;\"Возврат к чеку №" +
        QByteArray::number(card) +
        "\";\"Возврат покупателю — уменьшение "
        "дохода\";-50,00\n"
        "4;06.03.2026;\"ВЗ-2026-000001\";\"Возврат покупателю — уменьшение дохода\";-10,00\n"
        ";;;Итого;1\xC2\xA0"
        "224,56\n";
    EXPECT_EQ(text.toUtf8(), expected);
}

TEST_F(TaxesTest, ChangesNeedTheTaxRight)
{
    // addEmployee with only a name gives an employee that every tax change refuses.
    const qint64 cashier = addEmployee(QStringLiteral("Ольга"));
    actAs(cashier);
    const QString refused = QStringLiteral("Недостаточно прав для этого действия");
    // Each refused call must write nothing: after switching back, the profile is still none and
    // tax_payments is empty.
    EXPECT_EQ(userErrorOf([&] { repo->saveTaxProfile(BusinessForm::ooo, true, TaxRegime::usnIncome); }),
              refused);
    EXPECT_EQ(userErrorOf([&] { repo->recordTaxContribution(rub(100), {}, at(3, 1)); }), refused);
    EXPECT_EQ(
        userErrorOf([&] { repo->saveTaxPatent(rub(100), QStringLiteral("П"), {}, at(1, 1), at(12, 31)); }),
        refused);
    EXPECT_EQ(userErrorOf([&] { repo->exportKudirCsv(at(3, 1), at(3, 31)); }), refused);
    EXPECT_EQ(userErrorOf([&] { repo->saveKudirPdf(2026, QByteArray("%PDF")); }), refused);
    EXPECT_EQ(userErrorOf([&] {
                  repo->addTaxParameter({TaxParameterKind::usnIncomeRate, 4, {}, QDate(2026, 7, 1)});
              }),
              refused);
    actAs(administratorId);
    EXPECT_EQ(repo->taxProfile().taxRegime, TaxRegime::none);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tax_payments")).toInt(), 0);

    // Holding view_taxes is enough to change the profile, even with the cashier role.
    const qint64 accountant =
        addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"), QStringLiteral("view_taxes"));
    actAs(accountant);
    repo->saveTaxProfile(BusinessForm::ooo, true, TaxRegime::usnIncomeExpense);
    const TaxProfile profile = repo->taxProfile();
    EXPECT_EQ(profile.businessForm, BusinessForm::ooo);
    EXPECT_EQ(profile.taxRegime, TaxRegime::usnIncomeExpense);
    EXPECT_TRUE(profile.hasEmployees);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT configured_at FROM tax_profile")).toString(),
              QStringLiteral("2026-03-15 09:00:00"));
}

// The figures are the repository's to guard, whoever asks: nobody logged in, a cashier, an employee whose
// right was taken away since he logged in.
TEST_F(TaxesTest, FiguresNeedTheTaxRightAsStoredNow)
{
    // Each read is kept as a named closure, so the same list can be run under four different
    // actors.
    const QDateTime first = at(3, 1, 0);
    const QDateTime last = at(3, 31, 0);
    const QList<std::pair<const char*, std::function<void()>>> reads = {
        {"profile", [&] { repo->taxProfile(); }},
        {"config", [&] { repo->taxConfigOn(QStringLiteral("usn_income_rate"), last); }},
        {"register", [&] { repo->taxIncomeRegister(first, last); }},
        {"income", [&] { repo->taxIncomeTotal(first, last); }},
        {"book", [&] { repo->kudirRows(first, last); }},
        {"book text", [&] { repo->kudirCsv(first, last); }},
        {"contributions", [&] { repo->taxContributionsPaid(first, last); }},
        {"income estimate", [&] { repo->usnIncomeEstimate(first, last); }},
        {"expense estimate", [&] { repo->usnExpenseEstimate(first, last); }},
        {"patents", [&] { repo->taxPatentStatuses(); }},
        {"calendar", [&] { repo->taxDeadlines(); }},
        {"book of income and expenses", [&] { repo->kudirBook(first, last); }},
        {"rates and limits", [&] { repo->taxParameters(); }},
    };
    const QString refused = QStringLiteral("Недостаточно прав для этого действия");
    const qint64 accountant =
        addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"), QStringLiteral("view_taxes"));
    actAs(accountant);
    // An empty sentence means the read raised no user error.
    for (const auto& [name, read] : reads)
        EXPECT_EQ(userErrorOf(read), QString()) << name;

    // The right is removed in the database while the accountant is still the actor, so the
    // refusals show the right is read from the stored row on every call.
    db().run(QStringLiteral("UPDATE employees SET permissions = 'sell' WHERE id = ?"), {accountant});
    for (const auto& [name, read] : reads)
        EXPECT_EQ(userErrorOf(read), refused) << name;
    actAs(addEmployee(QStringLiteral("Ольга")));
    for (const auto& [name, read] : reads)
        EXPECT_EQ(userErrorOf(read), refused) << name;
    // With no actor at all every read is refused too.
    repo->clearActor();
    for (const auto& [name, read] : reads)
        EXPECT_EQ(userErrorOf(read), refused) << name;
}

TEST_F(TaxesTest, IncomeEstimateReducedByContributionsOfThePeriod)
{
    actAs(administratorId);
    rows.sale(at(2, 10), rub(1000000).minor());
    // The note is trimmed before it is stored, which the query below checks.
    repo->recordTaxContribution(rub(50000), QStringLiteral("  фиксированные  "), at(3, 1, 0, 30));
    // 02:00 on 31 March is inside the period, while 00:30 on 1 April is already outside it, even
    // though it is still 31 March in UTC.
    repo->recordTaxContribution(rub(20000), {}, at(3, 31, 2));
    repo->recordTaxContribution(rub(99999), {}, at(4, 1, 0, 30)); // after the period
    EXPECT_EQ(userErrorOf([&] { repo->recordTaxContribution(Money(), {}, at(3, 1)); }),
              QStringLiteral("Введите сумму взноса"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT note FROM tax_payments ORDER BY id LIMIT 1")).toString(),
              QStringLiteral("фиксированные"));

    repo->saveTaxProfile(BusinessForm::ip, false, TaxRegime::usnIncome);
    // 6 % of the 1 000 000 ₽ sale is 60 000. Contributions of 50 000 + 20 000 = 70 000 exceed it,
    // so nothing is left to pay and the reduction is marked capped.
    UsnIncomeEstimate estimate = repo->usnIncomeEstimate(at(1, 1, 0), at(3, 31, 0));
    EXPECT_EQ(estimate.contributions, rub(70000));
    EXPECT_EQ(estimate.tax, rub(60000));
    EXPECT_EQ(estimate.payable, Money());
    EXPECT_TRUE(estimate.reductionCapped);

    repo->saveTaxProfile(BusinessForm::ip, true, TaxRegime::usnIncome);
    // With employees the reduction is 30 000, half of the tax, which leaves 30 000 to pay.
    estimate = repo->usnIncomeEstimate(at(1, 1, 0), at(3, 31, 0));
    EXPECT_EQ(estimate.reduction, rub(30000));
    EXPECT_EQ(estimate.payable, rub(30000));
}

TEST_F(TaxesTest, GoodsBecomeExpensesOnlyOnceSoldAndPaid)
{
    const qint64 tea = rows.product(QStringLiteral("Чай"));
    const qint64 supplier = rows.supplier(QStringLiteral("Чайный дом"));
    const qint64 older = rows.document(QStringLiteral("receipt"), rub(100).minor(), at(1, 10), supplier);
    const qint64 newer = rows.document(QStringLiteral("receipt"), rub(50).minor(), at(1, 20), supplier);
    // Writes a supplier payment row directly, with its kind and a UTC stamp.
    const auto pay = [&](qint64 amount, const char* kind, const QDateTime& paidAt) {
        db().run(QStringLiteral("INSERT INTO supplier_payments (supplier_id, kind, amount_minor, paid_at) "
                                "VALUES (?, ?, ?, ?)"),
                 {supplier, QString::fromUtf8(kind), rub(amount).minor(), ReportRows::stamp(paidAt)});
    };
    pay(60, "payment", at(2, 1));
    pay(5, "refund", at(2, 2));       // money back lowers what was paid
    // What was paid is 60 − 5 = 55; the adjustment adds nothing to it.
    pay(100, "adjustment", at(2, 3)); // raises the debt, pays nothing
    const qint64 olderBatch = rows.batch(tea, older, rub(10).minor(), 10);
    const qint64 newerBatch = rows.batch(tea, newer, rub(5).minor(), 10);
    // Without a document the batch is opening stock, so its cost is tracked apart from any
    // supplier.
    const qint64 openingBatch = rows.batch(tea, std::nullopt, rub(3).minor(), 10);

    // The sale's cost of 63 is 4 × 10 from the older batch, 4 × 5 from the newer one and 1 × 3
    // from opening stock.
    const qint64 sale = rows.sale(at(3, 2), rub(100000).minor(), rub(40 + 20 + 3).minor());
    rows.consume(olderBatch, tea, sale, 4, rub(10).minor(), at(3, 2));
    rows.consume(newerBatch, tea, sale, 4, rub(5).minor(), at(3, 2));
    rows.consume(openingBatch, tea, sale, 1, rub(3).minor(), at(3, 2));
    const qint64 earlier = rows.sale(at(2, 27), rub(10).minor());
    rows.consume(newerBatch, tea, earlier, 1, rub(5).minor(), at(2, 27)); // before the period

    db().run(QStringLiteral("INSERT INTO expense_categories (code, name) VALUES ('test_rent', 'Аренда')"));
    const qint64 category = db().lastInsertId();
    // Three expenses fall in March and one in April. Only the third has neither a number nor a
    // file, which gives the undocumented count of 1.
    for (const auto& [number, path, spent] :
         {std::tuple{"А-1", "", at(3, 3)}, std::tuple{"", "scan.pdf", at(3, 4)}, std::tuple{"", "", at(3, 5)},
          std::tuple{"", "", at(4, 1)}})
        db().run(QStringLiteral("INSERT INTO expenses (category_id, amount_minor, spent_at, document_number, "
                                "attachment_path) VALUES (?, ?, ?, ?, ?)"),
                 {category, rub(1000).minor(), ReportRows::stamp(spent), QString::fromUtf8(number),
                  QString::fromUtf8(path)});

    // 55 paid: the newer 50 in full, the 5 left is 5 % of the older 100.
    const UsnExpenseEstimate estimate = repo->usnExpenseEstimate(at(3, 1, 0), at(3, 31, 0));
    EXPECT_EQ(estimate.income, rub(100000));
    EXPECT_EQ(estimate.goodsSold, rub(63));
    // The fully paid newer receipt gives 20, and 5 % of the older 40 gives 2.
    EXPECT_EQ(estimate.goodsRecognised, rub(20) + rub(2));
    // 63 sold, less 22 recognised, less 3 without a document, leaves 38 waiting for payment.
    EXPECT_EQ(estimate.pendingGoodsMoney(), rub(38));
    EXPECT_EQ(estimate.goodsWithoutDocument, rub(3)); // opening stock is no debt to anyone
    EXPECT_EQ(estimate.otherExpenses, rub(3000));
    EXPECT_EQ(estimate.undocumentedCount, 1);
    EXPECT_DOUBLE_EQ(estimate.rate, 15.0);
    EXPECT_DOUBLE_EQ(estimate.minimumRate, 1.0);
    // A one-month period is not a tax year, so the 1 % minimum does not apply.
    EXPECT_FALSE(estimate.taxYear);
    // 3022 is the 22 of goods plus 3000 of other expenses; the opening-stock 3 is not deducted.
    EXPECT_EQ(estimate.taxMoney(), (rub(100000) - rub(3022)).percent(15));

    // Paying the rest within the period makes the older receipt paid as well.
    pay(95, "payment", at(3, 20));
    const UsnExpenseEstimate paid = repo->usnExpenseEstimate(at(3, 1, 0), at(3, 31, 0));
    // 55 + 95 = 150 pays both receipts, so all 40 + 20 counts and nothing is pending.
    EXPECT_EQ(paid.goodsRecognised, rub(60));
    EXPECT_EQ(paid.pendingGoodsMoney(), Money());
}

// A small year of a shop in UTC+3 with sales in the small hours, which are the day before in UTC.
class TaxYearTest : public TaxesTest
{
protected:
    // Unlike at(), this takes the year and needs an hour.
    QDateTime in(int year, int month, int day, int hour, int minute = 0)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute));
    }
    // Moves the clock to the moment first, so the sale is stamped then. It is paid fully in cash.
    Sale sell(const QDateTime& when, const Product& product, double quantity, Money cash)
    {
        clock->set(when);
        return repo->createSale(cash, Money(), Money(), {}, {CartItem(product, quantity)});
    }
    // Quarter q runs from month 3q − 2 to month 3q. Its last day is the 31st for Q1 and Q4 and the
    // 30th otherwise; for example, q = 3 is 1 July to 30 September.
    UsnExpenseEstimate quarter(int q)
    {
        return repo->usnExpenseEstimate(in(2026, 3 * q - 2, 1, 0),
                                        in(2026, 3 * q, q == 1 || q == 4 ? 31 : 30, 0));
    }
};

TEST_F(TaxYearTest, ParametersCountFromTheirWholeLocalFirstDayToTheirWholeLastDay)
{
    // A shift is open before selling, and the sugar has stock 10 but no receipt document.
    clock->set(in(2026, 1, 1, 0, 10));
    actAs(administratorId);
    repo->openShift(administratorId);
    const Product sugar =
        repo->saveProduct({.name = QStringLiteral("Сахар"), .price = rub(50), .cost = rub(40), .stock = 10});
    sell(in(2026, 1, 1, 0, 40), sugar, 1, rub(50));
    sell(in(2026, 1, 1, 2, 30), sugar, 2, rub(100));

    // 1 January from local midnight is still 31 December in UTC.
    const UsnIncomeEstimate day = repo->usnIncomeEstimate(in(2026, 1, 1, 0), in(2026, 1, 1, 0));
    EXPECT_DOUBLE_EQ(day.rate, 6.0);
    EXPECT_EQ(day.income, rub(150));
    EXPECT_EQ(day.tax, rub(9));
    // 3 sugar at a cost of 40 gives 120 from stock with no document.
    EXPECT_EQ(repo->usnExpenseEstimate(in(2026, 1, 1, 0), in(2026, 1, 1, 0)).goodsWithoutDocument, rub(120));
    EXPECT_EQ(
        userErrorOf([&] { repo->taxConfigOn(QStringLiteral("usn_income_rate"), in(2025, 12, 31, 23, 59)); }),
        QStringLiteral("Для «usn_income_rate» нет значения, действующего на выбранную дату. "
                       "Обновите налоговые настройки."));

    // A rate ending on a date alone holds to the end of that local day; the next one starts at its midnight.
    db().run(QStringLiteral("UPDATE tax_configs SET valid_to = '2026-03-31' WHERE code = 'usn_income_rate'"));
    db().run(
        QStringLiteral("INSERT INTO tax_configs (code, value, valid_from) VALUES ('usn_income_rate', '4', "
                       "'2026-04-01')"));
    struct Case
    {
        QDateTime moment;
        double rate;
    };
    for (const Case& c : {Case{in(2026, 3, 31, 0, 0), 6}, Case{in(2026, 3, 31, 23, 59), 6},
                          Case{in(2026, 4, 1, 0, 0), 4}, Case{in(2026, 4, 1, 2, 59), 4}})
        EXPECT_DOUBLE_EQ(repo->taxConfigOn(QStringLiteral("usn_income_rate"), c.moment).asNumber(), c.rate)
            << c.moment.toString(Qt::ISODate).toStdString();
}

TEST_F(TaxYearTest, GoodsCountWhenSoldAndPaidReturnsTakeThemBackAndOnlyTheYearHasTheMinimumTax)
{
    clock->set(in(2026, 1, 1, 0, 20));
    actAs(administratorId);
    repo->openShift(administratorId);
    repo->saveTaxProfile(BusinessForm::ip, false, TaxRegime::usnIncomeExpense);
    const Product tea =
        repo->saveProduct({.name = QStringLiteral("Чай"), .price = rub(100), .cost = rub(60)});
    const Product sugar =
        repo->saveProduct({.name = QStringLiteral("Сахар"), .price = rub(50), .cost = rub(40), .stock = 10});
    const Product milk =
        repo->saveProduct({.name = QStringLiteral("Молоко"), .price = rub(80), .cost = rub(50)});
    const Supplier teaHouse = repo->saveSupplier(std::nullopt, QStringLiteral("Чайный дом"), {}, {});
    const Supplier dairy = repo->saveSupplier(std::nullopt, QStringLiteral("Молочный двор"), {}, {});
    // Five tea arrive at 60 and stay unpaid until April.
    repo->createDocument({{.product = tea, .quantity = 5, .cost = rub(60)}}, {}, teaHouse.id(), std::nullopt,
                         DocumentType::receipt);

    // Q1: tea sold before its receipt is paid; sugar from opening stock; rent.
    sell(in(2026, 1, 1, 0, 40), tea, 3, rub(300));
    sell(in(2026, 1, 1, 2, 30), sugar, 1, rub(50));
    db().run(QStringLiteral("INSERT INTO expense_categories (code, name) VALUES ('test_rent', 'Аренда')"));
    db().run(QStringLiteral("INSERT INTO expenses (category_id, amount_minor, spent_at, document_number) "
                            "VALUES (?, ?, ?, 'А-1')"),
             {db().lastInsertId(), rub(340).minor(), ReportRows::stamp(in(2026, 3, 10, 12))});
    clock->set(in(2026, 4, 1, 12));
    // Q1 sells 3 tea × 60 = 180 plus one sugar at 40, so 220 is sold. Nothing is paid yet, so 180
    // is pending, and the 40 of sugar has no document.
    const UsnExpenseEstimate q1 = quarter(1);
    EXPECT_EQ(q1.goodsSold, rub(220));
    EXPECT_EQ(q1.goodsRecognised, Money());
    EXPECT_EQ(q1.pendingGoodsMoney(), rub(180));
    EXPECT_EQ(q1.goodsWithoutDocument, rub(40));

    // Q2: the receipt is paid, so the tea sold in Q1 moves here; more tea sold.
    repo->paySupplier(rub(300), SupplierPaymentKind::payment, PaymentMethod::bank, {}, in(2026, 4, 5, 0, 30),
                      teaHouse.id());
    const Sale may = sell(in(2026, 5, 12, 1), tea, 2, rub(200));
    // Q3: one tea comes back; Q4: it is sold again, and half-paid milk is sold.
    clock->set(in(2026, 8, 3, 1));
    // The return of one May tea at its cost of 60 shows as −60 sold and −60 recognised in Q3.
    repo->returnSaleItems({{.quantity = 1, .saleItemId = repo->saleLines(may.id()).first().id()}}, may.id(),
                          QStringLiteral("не подошёл"));
    sell(in(2026, 10, 2, 1), tea, 1, rub(100));
    clock->set(in(2026, 10, 5, 1));
    // The 4 milk at 50 make a receipt of 200. Half of it is paid, so 2 milk sold are 100 of cost
    // but only 50 recognised.
    repo->createDocument({{.product = milk, .quantity = 4, .cost = rub(50)}}, {}, dairy.id(), std::nullopt,
                         DocumentType::receipt);
    repo->paySupplier(rub(100), SupplierPaymentKind::payment, PaymentMethod::bank, {}, in(2026, 10, 6, 1),
                      dairy.id());
    sell(in(2026, 11, 2, 2), milk, 2, rub(160));

    struct Case
    {
        const char* label;
        UsnExpenseEstimate estimate;
        Money sold, recognised, pending;
    };
    // The year adds up the quarters: sold 220 + 120 − 60 + 160 = 440, and recognised 0 + 300 − 60
    // + 110 = 350. Pending is 440 − 350 − 40 = 50.
    const Case cases[] = {
        {"Q1 is as it was before the payment", quarter(1), rub(220), Money(), rub(180)},
        {"Q2: the Q1 tea paid for, the May tea", quarter(2), rub(120), rub(180) + rub(120), Money()},
        {"Q3: the returned tea taken back", quarter(3), rub(-60), rub(-60), Money()},
        {"Q4: the returned tea sold again, half the milk", quarter(4), rub(60) + rub(100), rub(60) + rub(50),
         rub(50)},
        {"the year", repo->usnExpenseEstimate(in(2026, 1, 1, 0), in(2026, 12, 31, 0)), rub(440), rub(350),
         rub(50)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.estimate.goodsSold, c.sold) << c.label;
        EXPECT_EQ(c.estimate.goodsRecognised, c.recognised) << c.label;
        EXPECT_EQ(c.estimate.pendingGoodsMoney(), c.pending) << c.label;
    }
    // q1 was taken before the April payment. Computing Q1 again gives the same result, so a later
    // payment never changes an earlier quarter.
    EXPECT_EQ(q1.goodsRecognised, quarter(1).goodsRecognised);

    // Q1: income 350 less 340 of rent: the advance is the ordinary 15 % of 10, no minimum tax.
    EXPECT_EQ(q1.income, rub(350));
    // 350 − 340 of rent gives a base of 10, and 15 % of it is 1,50, or 150 minor units.
    EXPECT_EQ(q1.taxMoney(), Money::fromMinor(150));
    EXPECT_EQ(q1.minimumTaxMoney(), Money());
    EXPECT_FALSE(q1.minimumTaxApplies());
    // The year: income 710, expenses 350 + 340, ordinary 3,00 against the minimum 7,10.
    const UsnExpenseEstimate year = cases[4].estimate;
    EXPECT_TRUE(year.taxYear);
    // Income is 350 + 200 − 100 + 100 + 160. A base of 20 at 15 % is 3, which is below 1 % of 710.
    EXPECT_EQ(year.income, rub(710));
    EXPECT_EQ(year.ordinaryTaxMoney(), rub(3));
    EXPECT_EQ(year.minimumTaxMoney(), Money::fromMinor(710));
    EXPECT_TRUE(year.minimumTaxApplies());
    EXPECT_EQ(year.taxMoney(), Money::fromMinor(710));

    // The milk's other half paid after the year end counts in the year of payment.
    repo->paySupplier(rub(100), SupplierPaymentKind::payment, PaymentMethod::bank, {}, in(2027, 2, 1, 1),
                      dairy.id());
    EXPECT_EQ(repo->usnExpenseEstimate(in(2026, 1, 1, 0), in(2026, 12, 31, 0)).goodsRecognised, rub(350));
    EXPECT_EQ(repo->usnExpenseEstimate(in(2027, 1, 1, 0), in(2027, 3, 31, 0)).goodsRecognised, rub(50));

    // On 15 January the calendar still shows what is due for last year.
    clock->set(in(2027, 1, 15, 0, 30));
    QStringList calendar;
    // Each deadline becomes "title date" text, so its presence can be checked as one string.
    for (const TaxDeadline& deadline : repo->taxDeadlines())
        calendar << deadline.title + QStringLiteral(" ") + deadline.date.toString(Qt::ISODate);
    EXPECT_TRUE(calendar.contains(QStringLiteral("Декларация по УСН за 2026 год 2027-04-26")))
        << calendar.join(u'\n').toStdString();
    EXPECT_TRUE(calendar.contains(QStringLiteral("Налог по УСН за 2026 год 2027-04-28")));
    EXPECT_TRUE(calendar.contains(
        QStringLiteral("Взносы 1 % с дохода свыше 300 000 ₽ 2027-07-01")));
    EXPECT_TRUE(calendar.contains(QStringLiteral("Декларация по УСН за 2027 год 2028-04-25")));
    // The 2026 fixed contributions were due before 15 January 2027 and are no longer listed.
    EXPECT_FALSE(calendar.contains(QStringLiteral("Фиксированные страховые взносы за 2026 год 2026-12-28")));
}

TEST_F(TaxesTest, PatentsShareTheIncomeLimit)
{
    actAs(administratorId);
    EXPECT_EQ(
        userErrorOf([&] { repo->saveTaxPatent(rub(1), QStringLiteral("  "), {}, at(1, 1), at(6, 30)); }),
        QStringLiteral("Назовите патент"));
    // A last day equal to the first, or one second before it, is refused.
    for (const QDateTime& last : {at(1, 1), at(1, 1).addSecs(-1)})
        EXPECT_EQ(userErrorOf([&] { repo->saveTaxPatent(rub(1), QStringLiteral("П"), {}, at(1, 1), last); }),
                  QStringLiteral("Период патента задан неверно"));

    const QDateTime first(QDate(2026, 1, 1), QTime(0, 0));
    const QDateTime last(QDate(2026, 6, 30), QTime(0, 0));
    // The name is stored trimmed, as the status check below shows.
    repo->saveTaxPatent(rub(30000), QStringLiteral(" Розница "), QStringLiteral("77-001"), first, last);
    repo->saveTaxPatent(rub(1), QStringLiteral("Архивный"), {}, first, last);
    // The archived patent is left out of the statuses, which leaves one.
    db().run(QStringLiteral("UPDATE patents SET archived = 1 WHERE name = 'Архивный'"));
    // The stored text 100000 comes back as a limit of 1000 ₽, as the check below expects.
    db().run(QStringLiteral("INSERT INTO tax_configs (code, value, valid_from) VALUES ('psn_income_limit', "
                            "'100000', '2026-03-01')"));
    // Local 00:05 on 1 January is in UTC 2025, yet it counts. So does 02:00 on 30 June, giving 900
    // + 200 = 1100, which is 110 % of 1000.
    rows.sale(at(1, 1, 0, 5), rub(900).minor());
    rows.sale(at(6, 30, 2, 0), rub(200).minor(), 0, QStringLiteral("card"));
    rows.sale(at(7, 1, 0, 5), rub(5000).minor()); // after the last day

    const QList<PatentStatus> statuses = repo->taxPatentStatuses();
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_EQ(statuses[0].name, QStringLiteral("Розница"));
    EXPECT_EQ(statuses[0].number, QStringLiteral("77-001"));
    EXPECT_EQ(statuses[0].validFrom, first);
    EXPECT_EQ(statuses[0].validTo, last);
    EXPECT_EQ(statuses[0].income, rub(1100));
    EXPECT_EQ(statuses[0].limit, rub(1000));
    EXPECT_TRUE(statuses[0].limitExceeded());
    EXPECT_DOUBLE_EQ(statuses[0].limitUsedPercent(), 110.0);

    repo->saveTaxProfile(BusinessForm::ip, false, TaxRegime::psn);
    // The list is in date order: the patent due on 30 June comes first, and an entry on 1 July
    // comes second.
    const QList<TaxDeadline> calendar = repo->taxDeadlines();
    // The patent, last year's 1 % contribution still ahead, and this year's two contributions.
    ASSERT_EQ(calendar.size(), 4);
    EXPECT_EQ(calendar[1].date, QDate(2026, 7, 1));
    EXPECT_EQ(calendar[0].title, QStringLiteral("Оплата патента «Розница»"));
    EXPECT_EQ(calendar[0].date, QDate(2026, 6, 30));
    EXPECT_EQ(calendar[0].daysLeft(clock->today().date()), 107);
}

TEST_F(TaxesTest, KudirExportWritesTheFileNamedByTheFirstMonth)
{
    actAs(administratorId);
    rows.sale(at(3, 5), 1000);
    // The file name takes the month of the first day, and the file goes under exports in the data
    // folder.
    const QString path = repo->exportKudirCsv(at(3, 1, 0), at(3, 31, 0));
    EXPECT_EQ(path,
              QDir(database->dataFolder()).absoluteFilePath(QStringLiteral("exports/kudir-2026-03.csv")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file's bytes equal the CSV text, and the export adds one audit entry.
    EXPECT_EQ(file.readAll(), repo->kudirCsv(at(3, 1, 0), at(3, 31, 0)).toUtf8());
    EXPECT_EQ(auditCount(AuditAction::dataExported), 1);
}

// The same figures from what selling, returning, receiving and paying a supplier really write.
TEST_F(TaxesTest, FiguresFromRealSalesReturnsAndSupplierPayments)
{
    clock->set(at(3, 2, 0, 30));
    actAs(administratorId);
    repo->openShift(administratorId);
    const Product tea =
        repo->saveProduct({.name = QStringLiteral("Чай"), .price = rub(100), .cost = rub(60)});
    const Supplier supplier = repo->saveSupplier(std::nullopt, QStringLiteral("Чайный дом"), {}, {});
    // A real receipt for 10 tea at 60 gives a supplier debt of 600.
    repo->createDocument({{.product = tea, .quantity = 10, .cost = rub(60)}}, {}, supplier.id(), std::nullopt,
                         DocumentType::receipt);

    clock->set(at(3, 3, 1));
    const Sale sale = repo->createSale(rub(300), Money(), Money(), {}, {CartItem(tea, 3)});
    clock->set(at(3, 4, 2));
    // Returning 1 of the 3 tea leaves revenue of 200 and a cost of 2 × 60 = 120.
    repo->returnSaleItems({{.quantity = 1, .saleItemId = repo->saleLines(sale.id()).first().id()}}, sale.id(),
                          QStringLiteral("не подошёл"));

    const ReportSummary summary = repo->reportSummary(at(3, 1), at(3, 31));
    EXPECT_EQ(summary.revenueMoney(), rub(200));
    EXPECT_EQ(summary.costMoney(), rub(120));
    EXPECT_EQ(repo->taxIncomeTotal(at(3, 1), at(3, 31)), rub(200));
    // The book holds the sale and the −100 return, dated the local 4 March.
    const QList<KudirRow> book = repo->kudirRows(at(3, 1), at(3, 31));
    ASSERT_EQ(book.size(), 2);
    EXPECT_EQ(book[1].income, rub(-100));
    EXPECT_EQ(book[1].at.date(), QDate(2026, 3, 4));

    // Sold but not yet paid for, then paid; the tea brought back is no expense.
    EXPECT_EQ(repo->usnExpenseEstimate(at(3, 1), at(3, 31)).goodsSold, rub(120));
    EXPECT_EQ(repo->usnExpenseEstimate(at(3, 1), at(3, 31)).goodsRecognised, Money());
    // Paying the whole 600 recognises the 120 of tea that was kept. The returned tea never counts.
    repo->paySupplier(rub(600), SupplierPaymentKind::payment, PaymentMethod::bank, {}, clock->now(),
                      supplier.id());
    EXPECT_EQ(repo->usnExpenseEstimate(at(3, 1), at(3, 31)).goodsRecognised, rub(120));
}

// A year's loss lowers the next year's base, never a quarter's advance; the book's section III says the same.
TEST_F(TaxYearTest, ALossIsCarriedIntoTheNextYearsBase)
{
    repo->saveTaxProfile(BusinessForm::ip, false, TaxRegime::usnIncomeExpense);
    rows.sale(in(2026, 2, 1, 1), rub(100).minor());
    db().run(QStringLiteral("INSERT INTO expense_categories (code, name) VALUES ('test_rent', 'Аренда')"));
    db().run(QStringLiteral("INSERT INTO expenses (category_id, amount_minor, spent_at, document_number) "
                            "VALUES (?, ?, ?, 'А-1')"),
             {db().lastInsertId(), rub(500).minor(), ReportRows::stamp(in(2026, 3, 10, 12))});
    rows.sale(in(2027, 2, 1, 1), rub(1000).minor());
    // The clock is moved past both years, so both are finished.
    clock->set(in(2028, 1, 10, 12));

    // 2026 has 100 of income against 500 of rent, which is a loss of 400 and none carried in.
    const UsnExpenseEstimate lossYear = repo->usnExpenseEstimate(in(2026, 1, 1, 0), in(2026, 12, 31, 0));
    EXPECT_TRUE(lossYear.hasLoss());
    EXPECT_EQ(lossYear.lossCarriedIn, Money());
    const UsnExpenseEstimate next = repo->usnExpenseEstimate(in(2027, 1, 1, 0), in(2027, 12, 31, 0));
    // 1000 − 400 carried in gives a base of 600, and 15 % of it is 90. The 2027 Q1 advance still
    // has the full 1000 as its base.
    EXPECT_EQ(next.lossCarriedIn, rub(400));
    EXPECT_EQ(next.taxBaseMoney(), rub(600));
    EXPECT_EQ(next.ordinaryTaxMoney(), rub(90));
    EXPECT_EQ(repo->usnExpenseEstimate(in(2027, 1, 1, 0), in(2027, 3, 31, 0)).taxBaseMoney(), rub(1000));

    const KudirBook book = repo->kudirBook(in(2027, 1, 1, 0), in(2027, 12, 31, 0));
    // Section III of the 2027 book lists the 2026 loss. It is used up in 2027, while the 2026 book
    // shows all 400 left for later.
    ASSERT_EQ(book.priorLosses.size(), 1);
    EXPECT_EQ(book.priorLosses[0].year, 2026);
    EXPECT_EQ(book.lossCarriedIn(), next.lossCarriedIn);
    EXPECT_EQ(book.lossLeftForLater(), Money());
    EXPECT_EQ(repo->kudirBook(in(2026, 1, 1, 0), in(2026, 12, 31, 0)).lossLeftForLater(), rub(400));
}

} // namespace
} // namespace vildo::test
