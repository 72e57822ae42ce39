/*
 * Tests the tax rules: stored codes of regimes and business forms, typed reading of config values,
 * and the USN income and income-less-expense estimates. They also cover patent limit use, the
 * deadline calendar for a year and as seen from a given day, the income book as CSV text, and the
 * config row in force on a day. The last test checks the ordering of book lines and the daily
 * income totals.
 */
#include "domain/tax/tax.h"
#include "fixtures/test_values.h"

#include "core/errors.h"

#include <gtest/gtest.h>

using namespace vildo;

namespace {

using vildo::test::rub;

// Each regime survives a round trip through its code; empty, mis-cased, shortened or
// space-prefixed codes read as no regime.
TEST(TaxRulesTest, StoredCodesReadBack)
{
    for (TaxRegime regime :
         {TaxRegime::none, TaxRegime::psn, TaxRegime::usnIncome, TaxRegime::usnIncomeExpense})
        EXPECT_EQ(taxRegimeFromCode(taxRegimeCode(regime)), regime);
    EXPECT_EQ(taxRegimeCode(TaxRegime::usnIncomeExpense), QStringLiteral("usn_income_expense"));
    for (const char* other : {"", "USN_INCOME", "usn", " psn"})
        EXPECT_EQ(taxRegimeFromCode(QString::fromUtf8(other)), TaxRegime::none) << other;
    EXPECT_EQ(businessFormFromCode(QStringLiteral("ooo")), BusinessForm::ooo);
    // Any business form code other than the exact ooo, null included, reads as ip.
    for (const char* other : {"", "OOO", "ip", "zao"})
        EXPECT_EQ(businessFormFromCode(QString::fromUtf8(other)), BusinessForm::ip) << other;
    EXPECT_EQ(businessFormFromCode(QString()), BusinessForm::ip);
}

TEST(TaxRulesTest, ConfigValuesParseOrGiveZero)
{
    // Text that fails to parse as a number reads as zero rather than being refused.
    EXPECT_DOUBLE_EQ(TaxConfigValue{QStringLiteral("6")}.asNumber(), 6.0);
    EXPECT_DOUBLE_EQ(TaxConfigValue{QStringLiteral("1.5")}.asNumber(), 1.5);
    EXPECT_DOUBLE_EQ(TaxConfigValue{QStringLiteral("шесть")}.asNumber(), 0.0);
    // The money value is read as an integer; text with words or a decimal point gives zero.
    EXPECT_EQ(TaxConfigValue{QStringLiteral("6000000000")}.asMoney(), rub(60000000));
    EXPECT_EQ(TaxConfigValue{QStringLiteral("60 млн")}.asMoney(), Money());
    EXPECT_EQ(TaxConfigValue{QStringLiteral("1.5")}.asMoney(), Money());
}

TEST(TaxRulesTest, IncomeTaxReducedByContributionsHalfAtMostWithEmployees)
{
    struct Case
    {
        const char* label;
        Money income;
        Money contributions;
        bool employees;
        Money tax, reduction, payable;
        bool capped;
    };
    // Tax is 6 % of income, 60000 of 1000000. Without employees the reduction is capped at the
    // whole tax, with them at 50 % of it, so 70000 of contributions reduce the tax by 60000 or
    // 30000. Payable is the tax less the reduction.
    const Case cases[] = {
        {"no employees, contributions above the tax", rub(1000000), rub(70000), false, rub(60000), rub(60000),
         Money(), true},
        {"employees, half at most", rub(1000000), rub(70000), true, rub(60000), rub(30000), rub(30000), true},
        {"employees, contributions under half", rub(1000000), rub(20000), true, rub(60000), rub(20000),
         rub(40000), false},
        {"no employees, contributions under the tax", rub(1000000), rub(10000), false, rub(60000), rub(10000),
         rub(50000), false},
        {"exactly the tax is not capped", rub(1000000), rub(60000), false, rub(60000), rub(60000), Money(),
         false},
        {"returns above sales count as no income", rub(-500), rub(100), false, Money(), Money(), Money(),
         true},
    };
    for (const Case& c : cases) {
        const UsnIncomeEstimate estimate = usnIncomeEstimateOf(c.income, 6, c.contributions, c.employees, 50);
        EXPECT_EQ(estimate.tax, c.tax) << c.label;
        EXPECT_EQ(estimate.reduction, c.reduction) << c.label;
        EXPECT_EQ(estimate.payable, c.payable) << c.label;
        // The capped flag is set only when contributions exceed the cap: 60000 against a 60000 tax
        // is not capped, while any contribution against a zero tax is.
        EXPECT_EQ(estimate.reductionCapped, c.capped) << c.label;
        EXPECT_EQ(estimate.contributions, c.contributions) << c.label;
    }
    // Percentages round half up to the kopeck: 6 % of 0,25 ₽ is 1,5 kopecks.
    EXPECT_EQ(usnIncomeEstimateOf(Money::fromMinor(25), 6, Money(), false, 50).tax, Money::fromMinor(2));
}

TEST(TaxRulesTest, ExpenseTaxWithTheMinimumTaxOnlyForTheYear)
{
    // Recognised expenses are the recognised goods plus other expenses, 88000 + 10000 = 98000,
    // leaving a base of 2000. The ordinary tax is 15 % of that, 300, while the minimum is 1 % of
    // income, 1000, which is larger and so is charged.
    UsnExpenseEstimate minimum{.income = rub(100000),
                               .goodsSold = rub(90000),
                               .goodsRecognised = rub(88000),
                               .otherExpenses = rub(10000),
                               .rate = 15,
                               .minimumRate = 1,
                               .goodsPending = rub(2000),
                               .taxYear = true};
    // The pending goods figure is returned as set and is not counted among the recognised
    // expenses.
    EXPECT_EQ(minimum.pendingGoodsMoney(), rub(2000));
    EXPECT_EQ(minimum.recognisedExpensesMoney(), rub(98000));
    EXPECT_EQ(minimum.taxBaseMoney(), rub(2000));
    EXPECT_EQ(minimum.ordinaryTaxMoney(), rub(300));
    EXPECT_EQ(minimum.minimumTaxMoney(), rub(1000));
    EXPECT_TRUE(minimum.minimumTaxApplies());
    EXPECT_EQ(minimum.taxMoney(), rub(1000));
    EXPECT_FALSE(minimum.hasLoss());

    // A quarter's advance payment is the ordinary tax: the minimum tax belongs to the year.
    UsnExpenseEstimate quarter = minimum;
    quarter.taxYear = false;
    // Outside the tax year the minimum tax is zero, so the 300 ordinary tax stands.
    EXPECT_EQ(quarter.minimumTaxMoney(), Money());
    EXPECT_FALSE(quarter.minimumTaxApplies());
    EXPECT_EQ(quarter.taxMoney(), rub(300));

    UsnExpenseEstimate ordinary{
        .income = rub(100000), .goodsRecognised = rub(40000), .rate = 15, .minimumRate = 1, .taxYear = true};
    // A base of 100000 − 40000 = 60000 taxed at 15 % is 9000, above the 1000 minimum, so the
    // ordinary tax applies.
    EXPECT_EQ(ordinary.taxBaseMoney(), rub(60000));
    EXPECT_FALSE(ordinary.minimumTaxApplies());
    EXPECT_EQ(ordinary.taxMoney(), rub(9000));

    UsnExpenseEstimate loss{
        .income = rub(1000), .goodsRecognised = rub(1500), .rate = 15, .minimumRate = 1, .taxYear = true};
    // Expenses above income mean a loss and a base floored at zero. For the year the minimum tax
    // of 1 % of 1000, which is 10, is still due; for a quarter nothing is.
    EXPECT_TRUE(loss.hasLoss());
    EXPECT_EQ(loss.taxBaseMoney(), Money());
    EXPECT_EQ(loss.taxMoney(), rub(10));
    loss.taxYear = false;
    EXPECT_EQ(loss.taxMoney(), Money());
}

TEST(TaxRulesTest, PatentLimitUse)
{
    // Use is income over limit as a percentage, 45000000 of 60000000 being 75; the limit counts as
    // exceeded only strictly above it.
    PatentStatus status{.income = rub(45000000), .limit = rub(60000000)};
    EXPECT_DOUBLE_EQ(status.limitUsedPercent(), 75.0);
    EXPECT_FALSE(status.limitExceeded());
    status.income = rub(60000000) + Money::fromMinor(1);
    EXPECT_TRUE(status.limitExceeded());
    EXPECT_GT(status.limitUsedPercent(), 100.0);
    // A zero limit gives 0 % and never counts as exceeded.
    status.limit = Money();
    EXPECT_DOUBLE_EQ(status.limitUsedPercent(), 0.0);
    EXPECT_FALSE(status.limitExceeded());
}

TEST(TaxRulesTest, CalendarMovesWeekendsAndSortsByDate)
{
    // Renders each deadline as title and ISO date, so whole calendars compare as string lists.
    const auto dates = [](const QList<TaxDeadline>& deadlines) {
        QStringList texts;
        for (const TaxDeadline& d : deadlines)
            texts << d.title + QStringLiteral(" ") + d.date.toString(Qt::ISODate);
        return texts;
    };
    // With no tax regime and no patents, there is nothing to pay or file.
    EXPECT_TRUE(taxCalendar(2025, {BusinessForm::ip, TaxRegime::none, false}, {}).isEmpty());

    // 28 March 2026 and 25 April 2026 are Saturdays.
    EXPECT_EQ(dates(taxCalendar(2025, {BusinessForm::ooo, TaxRegime::usnIncome, false}, {})),
              (QStringList{QStringLiteral("Авансовый платёж за I квартал 2025-04-28"),
                           QStringLiteral("Авансовый платёж за полугодие 2025-07-28"),
                           QStringLiteral("Авансовый платёж за 9 месяцев 2025-10-28"),
                           QStringLiteral("Декларация по УСН за 2025 год 2026-03-25"),
                           QStringLiteral("Налог по УСН за 2025 год 2026-03-30")}));
    // An ip also gets the fixed contributions and the 1 % contributions. Its annual declaration
    // and tax fall later than a company's, and weekend dates move forward to Monday. The list is
    // sorted by date across both years.
    EXPECT_EQ(
        dates(taxCalendar(2025, {BusinessForm::ip, TaxRegime::usnIncomeExpense, true}, {})),
        (QStringList{QStringLiteral("Авансовый платёж за I квартал 2025-04-28"),
                     QStringLiteral("Авансовый платёж за полугодие 2025-07-28"),
                     QStringLiteral("Авансовый платёж за 9 месяцев 2025-10-28"),
                     QStringLiteral("Фиксированные страховые взносы за 2025 год 2025-12-29"),
                     QStringLiteral("Декларация по УСН за 2025 год 2026-04-27"),
                     QStringLiteral("Налог по УСН за 2025 год 2026-04-28"),
                     QStringLiteral("Взносы 1 % с дохода свыше 300 000 ₽ 2026-07-01")}));

    // A patent is paid by its end date, moved past a weekend, so one ending on a Saturday is paid
    // the following Monday. One valid into the next year is left out of this year's calendar.
    const QList<PatentStatus> patents = {
        {.name = QStringLiteral("Розница"), .validTo = QDateTime(QDate(2026, 6, 30), QTime(0, 0))},
        {.name = QStringLiteral("Следующий год"), .validTo = QDateTime(QDate(2027, 1, 31), QTime(0, 0))},
        {.name = QStringLiteral("Суббота"), .validTo = QDateTime(QDate(2026, 2, 28), QTime(0, 0))},
    };
    const QList<TaxDeadline> psn = taxCalendar(2026, {BusinessForm::ip, TaxRegime::psn, false}, patents);
    EXPECT_EQ(
        dates(psn),
        (QStringList{QStringLiteral("Оплата патента «Суббота» 2026-03-02"),
                     QStringLiteral("Оплата патента «Розница» 2026-06-30"),
                     QStringLiteral("Фиксированные страховые взносы за 2026 год 2026-12-28"),
                     QStringLiteral("Взносы 1 % с дохода свыше 300 000 ₽ 2027-07-01")}));
    // Patent payments carry a note to check the term, fixed contributions a note about paying
    // within the year, and the 1 % line none.
    EXPECT_EQ(psn.first().note,
              QStringLiteral("Срок зависит от периода патента — уточните в уведомлении ФНС"));
    EXPECT_EQ(psn.at(2).note, QStringLiteral("Уплата до конца года уменьшает налог этого года"));
    EXPECT_TRUE(psn.at(3).note.isEmpty());
    // A ООО on patents has no personal contributions.
    EXPECT_EQ(taxCalendar(2026, {BusinessForm::ooo, TaxRegime::psn, false}, patents).size(), 2);

    // daysLeft counts calendar days from the given day to the deadline: zero on the day itself,
    // negative once it has passed.
    const TaxDeadline deadline{QStringLiteral("x"), QDate(2026, 3, 30), {}};
    EXPECT_EQ(deadline.daysLeft(QDate(2026, 3, 1)), 29);
    EXPECT_EQ(deadline.daysLeft(QDate(2026, 3, 30)), 0);
    EXPECT_EQ(deadline.daysLeft(QDate(2026, 4, 2)), -3);
}

TEST(TaxRulesTest, CalendarKeepsLastYearsAnnualDeadlinesUntilTheyPass)
{
    const auto titles = [](const QList<TaxDeadline>& deadlines) {
        QStringList texts;
        for (const TaxDeadline& d : deadlines)
            texts << d.title + QStringLiteral(" ") + d.date.toString(Qt::ISODate);
        return texts;
    };
    const TaxProfile ip{BusinessForm::ip, TaxRegime::usnIncome, false};
    // Seen from a day in January, the calendar holds this year's deadlines plus the annual ones
    // left over from last year, all in date order.
    EXPECT_EQ(
        titles(taxCalendarOn(QDate(2027, 1, 15), ip, {})),
        (QStringList{QStringLiteral("Декларация по УСН за 2026 год 2027-04-26"),
                     QStringLiteral("Авансовый платёж за I квартал 2027-04-28"),
                     QStringLiteral("Налог по УСН за 2026 год 2027-04-28"),
                     QStringLiteral("Взносы 1 % с дохода свыше 300 000 ₽ 2027-07-01"),
                     QStringLiteral("Авансовый платёж за полугодие 2027-07-28"),
                     QStringLiteral("Авансовый платёж за 9 месяцев 2027-10-28"),
                     QStringLiteral("Фиксированные страховые взносы за 2027 год 2027-12-28"),
                     QStringLiteral("Декларация по УСН за 2027 год 2028-04-25"),
                     QStringLiteral("Налог по УСН за 2027 год 2028-04-28"),
                     QStringLiteral("Взносы 1 % с дохода свыше 300 000 ₽ 2028-07-03")}));
    // On its own day a deadline is still shown; the day after it is gone.
    const auto lastYears = [&](const QDate& today) {
        QStringList texts;
        // Keeps only the entries carried over from last year: its annual deadlines and its 1 %
        // contributions line.
        for (const QString& text : titles(taxCalendarOn(today, ip, {})))
            if (text.contains(QStringLiteral("2026 год")) || text.endsWith(QStringLiteral("2027-07-01")))
                texts << text;
        return texts;
    };
    EXPECT_EQ(
        lastYears(QDate(2027, 4, 28)),
        (QStringList{QStringLiteral("Налог по УСН за 2026 год 2027-04-28"),
                     QStringLiteral("Взносы 1 % с дохода свыше 300 000 ₽ 2027-07-01")}));
    // Once the last of them has passed, none of last year's deadlines remain.
    EXPECT_EQ(lastYears(QDate(2027, 7, 2)), QStringList());
    // A company's deadlines of last year end in March.
    EXPECT_EQ(taxCalendarOn(QDate(2027, 1, 15), {BusinessForm::ooo, TaxRegime::usnIncomeExpense, false}, {})
                  .first()
                  .title,
              QStringLiteral("Декларация по УСН за 2026 год"));
}

TEST(TaxRulesTest, KudirTextByteForByte)
{
    // The second row has a negative amount and quotes inside its text; the time of day drops out
    // of the date column.
    const QList<KudirRow> rows = {
        {1, QDateTime(QDate(2026, 3, 5), QTime(0, 30)), QStringLiteral("Чек №7"),
         QStringLiteral("Выручка от розничной продажи, наличные"), Money::fromMinor(123456789)},
        {2, QDateTime(QDate(2026, 3, 6), QTime(1, 0)), QStringLiteral("ВП-2026-000001"),
         QStringLiteral("Возврат \"брак\""), Money::fromMinor(-50)},
    };
    // The expected text is compared byte for byte. It has header lines, semicolon-separated fields
    // with texts quoted, and amounts with a decimal comma and grouped thousands. The total row
    // sums 123456789 − 50 = 123456739 kopecks.
    const QByteArray expected = "\xEF\xBB\xBF"
                                "Предварительный расчёт. Перед отправкой проверьте данные с бухгалтером или "
                                "налоговым консультантом.\n"
                                "№;Дата;Документ;Содержание операции;Доход\n"
                                "1;05.03.2026;\"Чек №7\";\"Выручка от розничной продажи, наличные\";1\xC2\xA0"
                                "234\xC2\xA0"
                                "567,89\n"
                                "2;06.03.2026;\"ВП-2026-000001\";\"Возврат \"брак\"\";-0,50\n"
                                ";;;Итого;1\xC2\xA0"
                                "234\xC2\xA0"
                                "567,39\n";
    EXPECT_EQ(kudirCsvOf(rows).toUtf8(), expected);

    const QByteArray empty = "\xEF\xBB\xBF"
                             "Предварительный расчёт. Перед отправкой проверьте данные с бухгалтером или "
                             "налоговым консультантом.\n"
                             "№;Дата;Документ;Содержание операции;Доход\n"
                             ";;;Итого;0,00\n";
    // With no rows, only the headers and a zero total remain.
    EXPECT_EQ(kudirCsvOf(QList<KudirRow>{}).toUtf8(), empty);
    // The file name takes the year and month of the given moment.
    EXPECT_EQ(kudirFileName(QDateTime(QDate(2026, 3, 1), QTime(0, 0))), QStringLiteral("kudir-2026-03.csv"));
}

TEST(TaxRulesTest, ConfigValueInForceOnTheLocalDay)
{
    // Rows come in no date order; of the two rows starting on the same day, the one listed first
    // is chosen.
    const QList<TaxConfigRow> rows = {
        {QStringLiteral("5"), QStringLiteral("2026-07-01"), {}},
        {QStringLiteral("4"), QStringLiteral("2026-04-01"), QStringLiteral("2026-06-30")},
        {QStringLiteral("first of a tie"), QStringLiteral("2026-01-01"), QStringLiteral(" ")},
        {QStringLiteral("6"), QStringLiteral("2026-01-01"), {}},
        {QStringLiteral("broken"), QStringLiteral("soon"), {}},
    };
    struct Case
    {
        QDateTime moment;
        const char* value;
    };
    // An end date is inclusive: late on its last day the 4 row still holds, and the next row takes
    // over at midnight.
    for (const Case& c : {Case{QDateTime(QDate(2026, 1, 1), QTime(0, 0)), "first of a tie"},
                          Case{QDateTime(QDate(2026, 6, 30), QTime(23, 59)), "4"},
                          Case{QDateTime(QDate(2026, 7, 1), QTime(0, 0)), "5"}})
        EXPECT_EQ(configValueOn(QStringLiteral("rate"), rows, c.moment).value, QString::fromUtf8(c.value))
            << c.moment.toString(Qt::ISODate).toStdString();
    try {
        configValueOn(QStringLiteral("rate"), rows, QDateTime(QDate(2025, 12, 31), QTime(23, 59)));
        // Reached only if no UserError is thrown for a moment before every row starts.
        ADD_FAILURE() << "a day before every row has a value";
    } catch (const UserError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Для «rate» нет значения, действующего на выбранную дату. "
                                                  "Обновите налоговые настройки."));
    }
}

TEST(TaxRulesTest, BookLinesByTimeSalesFirstWithinASecond)
{
    const QDateTime noon(QDate(2026, 3, 5), QTime(12, 0));
    // Sale 7 is flagged true and lands in the cash column of the register below, sale 8 in the
    // card column.
    const QList<IncomeSale> sales = {
        {7, noon, true, Money::fromMinor(1000)},
        {8, noon.addSecs(60), false, Money::fromMinor(500)},
    };
    const QList<IncomeReturn> refunds = {
        {1, 7, {}, noon, Money::fromMinor(300)},
        {2, 8, QStringLiteral("ВЗ-2026-000002"), noon.addDays(1), Money::fromMinor(500)},
    };
    // Sales and returns are merged by time and numbered from one, with the sale first when both
    // fall in the same second. A return without a document is named after its sale's receipt.
    const QList<KudirRow> book = kudirRowsOf(sales, refunds);
    QStringList lines;
    for (const KudirRow& row : book)
        lines << QString::number(row.number) + u' ' + row.document + u' ' + row.income.format();
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("1 Чек №7 10,00"), QStringLiteral("2 Возврат к чеку №7 -3,00"),
                           QStringLiteral("3 Чек №8 5,00"), QStringLiteral("4 ВЗ-2026-000002 -5,00")}));

    IncomeRegister register_;
    for (const IncomeSale& sale : sales)
        register_.add(sale);
    for (const IncomeReturn& refund : refunds)
        register_.add(refund);
    // Days group at local midnight: the first day holds 1000 cash, 500 card and 300 refunded, and
    // the second holds only the −500 return. The register total is 1000 + 500 − 300 − 500 = 700.
    const QList<IncomeRegisterRow> days = register_.rows();
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].date, QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    EXPECT_EQ(days[0].cash, Money::fromMinor(1000));
    EXPECT_EQ(days[0].card, Money::fromMinor(500));
    EXPECT_EQ(days[0].refunds, Money::fromMinor(300));
    EXPECT_EQ(days[1].totalMoney(), Money::fromMinor(-500));
    EXPECT_EQ(register_.total(), Money::fromMinor(700));
}

} // namespace
