/*
 * Tests how a tax period is cut into runs at one rate from dated config rows, then cut again at
 * quarter ends and rejoined. It also checks how the runs are taxed together and how losses of
 * earlier years are carried into a later book. ratePartsOf feeds quarterPartsOf, whose output
 * joinedRateParts can merge back.
 */
#include "core/errors.h"
#include "domain/tax/kudir_book.h"

#include <gtest/gtest.h>

namespace vildo {
namespace {

// Whole roubles to kopecks, for readable table amounts.
Money rub(qint64 roubles)
{
    return Money::fromMinor(roubles * 100);
}

// Runs the action and returns the UserError text, or an empty string if nothing was thrown.
QString refusalOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const UserError& error) {
        return error.message();
    }
    return {};
}

TEST(TaxRatePartsTest, TheYearIsCutWhereTheRateChangesAndAtEachQuarter)
{
    // A row with no end lasts until the next row starts, so the 6 run stops the day before the 4
    // row begins.
    const QList<TaxConfigRow> rows = {{QStringLiteral("6"), QStringLiteral("2026-01-01"), {}},
                                      {QStringLiteral("4"), QStringLiteral("2026-07-01"), QStringLiteral("2026-08-15")},
                                      {QStringLiteral("5"), QStringLiteral("2026-08-16"), {}}};
    struct Case
    {
        const char* label;
        QDate first, last;
        QList<std::tuple<QDate, QDate, double>> runs;
    };
    const QList<Case> cases = {
        {"one rate", QDate(2026, 2, 1), QDate(2026, 6, 30), {{QDate(2026, 2, 1), QDate(2026, 6, 30), 6}}},
        {"the year",
         QDate(2026, 1, 1),
         QDate(2026, 12, 31),
         {{QDate(2026, 1, 1), QDate(2026, 6, 30), 6},
          {QDate(2026, 7, 1), QDate(2026, 8, 15), 4},
          {QDate(2026, 8, 16), QDate(2026, 12, 31), 5}}},
        // Days before the first row join the run after them.
        {"from before the rates", QDate(2025, 12, 1), QDate(2026, 3, 31), {{QDate(2025, 12, 1), QDate(2026, 3, 31), 6}}},
    };
    for (const Case& c : cases) {
        const QList<TaxRatePart> parts = ratePartsOf(QStringLiteral("usn_income_rate"), rows, c.first, c.last);
        ASSERT_EQ(parts.size(), c.runs.size()) << c.label;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].first, std::get<0>(c.runs[i])) << c.label << i;
            EXPECT_EQ(parts[i].last, std::get<1>(c.runs[i])) << c.label << i;
            EXPECT_DOUBLE_EQ(parts[i].rate, std::get<2>(c.runs[i])) << c.label << i;
        }
    }
    // A period lying wholly before the first row has no value at all and is refused with a message
    // naming the key.
    EXPECT_EQ(refusalOf([&] { ratePartsOf(QStringLiteral("usn_income_rate"), rows, QDate(2025, 1, 1), QDate(2025, 12, 31)); }),
              QStringLiteral("Для «usn_income_rate» нет значения, действующего на выбранную дату. Обновите "
                             "налоговые настройки."));

    // Quarters cut the runs once more, and joining puts equal neighbours back together.
    const QList<TaxRatePart> year = ratePartsOf(QStringLiteral("usn_income_rate"), rows, QDate(2026, 1, 1), QDate(2026, 12, 31));
    const QList<TaxRatePart> quarters = quarterPartsOf(year);
    QStringList lasts;
    for (const TaxRatePart& part : quarters)
        lasts << part.last.toString(QStringLiteral("MM-dd"));
    // The year splits at four quarter ends plus the end of the 4 run, giving five parts; joining
    // gives back the three rate runs.
    EXPECT_EQ(lasts.join(QLatin1Char(' ')), QStringLiteral("03-31 06-30 08-15 09-30 12-31"));
    EXPECT_EQ(joinedRateParts(quarters).size(), 3);
}

TEST(TaxRatePartsTest, PartsAreTaxedEachAtItsRateNeverBelowZero)
{
    // Each run is taxed at its own rate and the results are summed: 6 % of 1000 plus 4 % of 1000
    // is 100.
    EXPECT_EQ(taxOfParts({{{}, {}, 6, rub(1000)}, {{}, {}, 4, rub(1000)}}), rub(100));
    // A loss in one run offsets the profit of another.
    EXPECT_EQ(taxOfParts({{{}, {}, 15, rub(1000)}, {{}, {}, 10, rub(-500)}}), rub(100));
    // Here −150 plus 50 is −100, and the total is floored at zero.
    EXPECT_EQ(taxOfParts({{{}, {}, 15, rub(-1000)}, {{}, {}, 10, rub(500)}}), Money());
}

TEST(KudirLossTest, EarlierLossesAreCarriedOldestFirstUntilUsed)
{
    struct Case
    {
        const char* label;
        QList<KudirLossYear> results;
        QList<std::pair<int, Money>> left;
    };
    // In the third row the 400 profit uses all 300 of the oldest loss and 100 of the next, leaving
    // 100 carried from the second year.
    const QList<Case> cases = {
        {"no loss", {{2026, rub(100)}}, {}},
        {"a loss waits", {{2026, rub(-300)}}, {{2026, rub(300)}}},
        {"a profit takes the oldest first",
         {{2026, rub(-300)}, {2027, rub(-200)}, {2028, rub(400)}},
         {{2027, rub(100)}}},
        {"used up", {{2026, rub(-300)}, {2027, rub(500)}, {2028, rub(-50)}}, {{2028, rub(50)}}},
    };
    for (const Case& c : cases) {
        const QList<KudirLossYear> left = lossesLeftBefore(c.results);
        ASSERT_EQ(left.size(), c.left.size()) << c.label;
        for (qsizetype i = 0; i < left.size(); ++i) {
            EXPECT_EQ(left[i].year, c.left[i].first) << c.label;
            EXPECT_EQ(left[i].loss, c.left[i].second) << c.label;
        }
    }

    // Section III: the earlier loss reduces the base as far as the base goes.
    KudirBook book;
    book.first = QDate(2028, 1, 1);
    book.last = QDate(2028, 12, 31);
    book.regime = TaxRegime::usnIncomeExpense;
    book.lines = {{1, QDate(2028, 2, 1), {}, {}, rub(1000), {}, true, false},
                  {2, QDate(2028, 5, 1), {}, {}, {}, rub(800), false, true}};
    book.priorLosses = {{2026, rub(150)}, {2027, rub(100)}};
    // The base is 200, from 1000 less 800. Of the 250 of earlier losses, 200 are carried in and 50
    // remain.
    EXPECT_EQ(book.taxBase(), rub(200));
    EXPECT_EQ(book.lossCarriedIn(), rub(200));
    EXPECT_EQ(book.lossLeftForLater(), rub(50));
}

} // namespace
} // namespace vildo
