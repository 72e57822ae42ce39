/*
 * Tests adding dated tax parameters through the repository, such as a rate or an income limit
 * taking effect from a chosen day. The fixture fixes the clock at noon on 31 December 2026 and
 * acts as the administrator. ReportRows writes sale rows straight into the fixture's database. One
 * test checks that a new rate splits the income estimate at its first day and shows up in the
 * audit log and in the parameter list. The other checks that values outside their range and bad or
 * duplicate days are refused with their sentence, and that nothing is written or audited.
 */
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"
#include "repository/report_rows.h"

namespace vildo::test {
namespace {

using vildo::test::rub;

// Builds a local time in 2026. The hour defaults to midnight, so in(m, d) is the start of that
// local day.
QDateTime in(int month, int day, int hour = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0));
}

class TaxParametersTest : public RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // Every date used by the tests falls on or before this noon, so the repository's "now" is
        // after all of them.
        clock->set(in(12, 31, 12));
        actAs(administratorId);
    }

    // Counts raw rows in tax_configs, so the test can show that a refused change inserted nothing.
    int configRows() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM tax_configs")).toInt(); }

    // The lambda reaches the fixture's connection when a row is written, not when the fixture is
    // built.
    ReportRows rows{[this]() -> db::Connection& { return db(); }};
};

// A region's 4 % from 1 July: the first half-year keeps its 6 %, the second is taxed at 4 %, and the year is
// the sum of the two.
TEST_F(TaxParametersTest, RegionalRateFromJulyChangesOnlyTheSecondHalfYear)
{
    repo->saveTaxProfile(BusinessForm::ip, false, TaxRegime::usnIncome);
    rows.sale(in(3, 10, 1), rub(1000).minor());
    rows.sale(in(7, 1, 0), rub(1000).minor()); // the first minutes of the new rate, 30 June in UTC
    // Taken before the new rate exists; the check after the loop compares against it to show the
    // first half-year did not move.
    const UsnIncomeEstimate firstHalfBefore = repo->usnIncomeEstimate(in(1, 1), in(6, 30));

    // The fields are the kind, a numeric value, a money value (empty for a rate) and the first day
    // it applies.
    repo->addTaxParameter({TaxParameterKind::usnIncomeRate, 4, {}, QDate(2026, 7, 1)});

    struct Case
    {
        const char* label;
        UsnIncomeEstimate estimate;
        double rate;
        Money tax;
    };
    // Each sale is 1000 ₽: 6 % of the first gives 60, 4 % of the second gives 40, and the year
    // adds them to 100. The year reports the rate of its last part, 4.
    const Case cases[] = {
        {"first half-year", repo->usnIncomeEstimate(in(1, 1), in(6, 30)), 6, rub(60)},
        {"second half-year", repo->usnIncomeEstimate(in(7, 1), in(12, 31)), 4, rub(40)},
        {"the year", repo->usnIncomeEstimate(in(1, 1), in(12, 31)), 4, rub(100)},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.estimate.rate, c.rate) << c.label;
        EXPECT_EQ(c.estimate.tax, c.tax) << c.label;
    }
    EXPECT_EQ(cases[0].estimate.tax, firstHalfBefore.tax);
    // The year splits into two rate parts, and the second one starts on 1 July.
    ASSERT_EQ(cases[2].estimate.rateParts.size(), 2);
    EXPECT_EQ(cases[2].estimate.rateParts[1].first, QDate(2026, 7, 1));

    // The expense regime's rate is its own parameter and stays at 15 %.
    EXPECT_DOUBLE_EQ(repo->usnExpenseEstimate(in(7, 1), in(12, 31)).rate, 15);
    // The audit text carries the code, the value and the first day.
    EXPECT_EQ(auditEntries(AuditAction::settingsChanged).first().newValue,
              QStringLiteral("usn_income_rate: 4 с 2026-07-01"));
    const QList<TaxParameterEntry> listed = repo->taxParameters();
    // Picks the entry with ownerSet true; the test expects that to be the 4 % added above, with
    // its day.
    const auto owner = std::find_if(listed.cbegin(), listed.cend(),
                                    [](const TaxParameterEntry& entry) { return entry.ownerSet; });
    ASSERT_NE(owner, listed.cend());
    EXPECT_EQ(owner->valueText(), QStringLiteral("4 %"));
    EXPECT_EQ(owner->validFrom, QDate(2026, 7, 1));
}

TEST_F(TaxParametersTest, BadValuesAndDaysAreRefusedWithNothingWritten)
{
    // This valid limit sits on 1 September. The duplicate-day case below depends on it.
    repo->addTaxParameter({TaxParameterKind::psnIncomeLimit, 0, rub(70000000), QDate(2026, 9, 1)});
    EXPECT_EQ(repo->taxConfigOn(QStringLiteral("psn_income_limit"), in(9, 1)).asMoney(), rub(70000000));
    // At 23:00 on 31 August the default 60 000 000 ₽ still holds, and the new limit starts at
    // local midnight.
    EXPECT_EQ(repo->taxConfigOn(QStringLiteral("psn_income_limit"), in(8, 31, 23)).asMoney(), rub(60000000));
    // Counted after the accepted change, so only the refused cases below are compared.
    const int before = configRows();
    const int audited = auditCount();
    struct Case
    {
        TaxParameterChange change;
        QString sentence;
    };
    // The cases cover both ends of the 1–6 % range, a value under the 5 % floor, a zero limit, a
    // missing day, a day before the default's 01.01.2026, and days already taken by the default
    // and by the 1 September limit.
    const QList<Case> cases = {
        {{TaxParameterKind::usnIncomeRate, 0.5, {}, QDate(2026, 7, 1)},
         QStringLiteral("Ставка УСН «Доходы» может быть от 1 до 6 %.")},
        {{TaxParameterKind::usnIncomeRate, 6.5, {}, QDate(2026, 7, 1)},
         QStringLiteral("Ставка УСН «Доходы» может быть от 1 до 6 %.")},
        {{TaxParameterKind::usnExpenseRate, 4.99, {}, QDate(2026, 7, 1)},
         QStringLiteral("Ставка УСН «Доходы минус расходы» может быть от 5 до 15 %.")},
        {{TaxParameterKind::psnIncomeLimit, 0, Money(), QDate(2026, 7, 1)},
         QStringLiteral("Укажите лимит доходов больше нуля.")},
        {{TaxParameterKind::usnIncomeRate, 4, {}, QDate()},
         QStringLiteral("Укажите день, с которого действует новое значение.")},
        {{TaxParameterKind::usnIncomeRate, 4, {}, QDate(2025, 12, 31)},
         QStringLiteral("Новое значение может действовать не раньше 01.01.2026, когда начинается значение по "
                        "умолчанию.")},
        {{TaxParameterKind::usnIncomeRate, 4, {}, QDate(2026, 1, 1)},
         QStringLiteral("С 01.01.2026 значение уже задано — выберите другой день.")},
        {{TaxParameterKind::psnIncomeLimit, 0, rub(1), QDate(2026, 9, 1)},
         QStringLiteral("С 01.09.2026 значение уже задано — выберите другой день.")},
    };
    // userErrorOf runs the call and returns the user-facing sentence it raised, which is compared
    // with each case's text.
    for (const Case& c : cases)
        EXPECT_EQ(userErrorOf([&] { repo->addTaxParameter(c.change); }), c.sentence) << c.sentence.toStdString();
    EXPECT_EQ(configRows(), before);
    EXPECT_EQ(auditCount(), audited);
    // The edges of the ranges are allowed.
    repo->addTaxParameter({TaxParameterKind::usnExpenseRate, 5, {}, QDate(2026, 4, 1)});
    // 1 % and 5 % are accepted as the lowest values of their ranges.
    repo->addTaxParameter({TaxParameterKind::usnIncomeRate, 1, {}, QDate(2026, 4, 1)});
    EXPECT_DOUBLE_EQ(repo->taxConfigOn(QStringLiteral("usn_expense_rate"), in(4, 1)).asNumber(), 5);
}

} // namespace
} // namespace vildo::test
