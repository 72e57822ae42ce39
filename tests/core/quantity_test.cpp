/*
 * Checks the quantities helpers that show, edit, parse and compare amounts of goods held as
 * doubles. text prints values that are whole within a tolerance as bare digits and others with two
 * or three decimals, and the unit chooses between those for weighed goods. editable and parse must
 * read back what is shown. equal, isZero, exceeds and isWhole share one tolerance. bookText gives
 * the shortest point form kept in stored texts. Expected display strings go through nb, as in the
 * money tests.
 */
#include "core/formatters.h"
#include "fixtures/test_values.h"
#include "core/quantity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace vildo {
namespace {

using quantities::Decimals;

using vildo::test::nb;

TEST(QuantityText, WholeAsDigitsAloneOthersWithTheirDecimals)
{
    struct Case
    {
        double value;
        const char* two;
        const char* three;
    };
    // Each value is checked with two and with three decimals.
    const Case cases[] = {
        {2.0, "2", "2"},
        {3, "3", "3"},
        {-2.0, "-2", "-2"},
        {0.0, "0", "0"},
        {-0.0, "0", "0"},
        {1250, "1_250", "1_250"},
        {1234567, "1_234_567", "1_234_567"},
        {2.5, "2,50", "2,500"},
        {4.5, "4,50", "4,500"},
        {0.5, "0,50", "0,500"},
        {1.25, "1,25", "1,250"},
        {2.75, "2,75", "2,750"},
        {0.333, "0,33", "0,333"},
        {114.5, "114,50", "114,500"},
        {0.1 + 0.2, "0,30", "0,300"},
        {0.1 + 0.2 + 0.7, "1", "1"}, // a summed total is whole within the tolerance
        {-0.004, "0,00", "-0,004"},
        {-1234.5, "-1_234,50", "-1_234,500"},
        {1250.5, "1_250,50", "1_250,500"},
        {999.995, "1_000,00", "999,995"},
        {0.285, "0,29", "0,285"},
        {1e15, "1_000_000_000_000_000", "1_000_000_000_000_000"},
        {1e20, "100_000_000_000_000_000_000", "100_000_000_000_000_000_000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quantities::text(c.value), nb(c.two)) << c.value;
        EXPECT_EQ(quantities::text(c.value, Decimals::three), nb(c.three)) << c.value;
    }
    // NaN and infinity print a dash instead of digits.
    for (double value : {std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(quantities::text(value), QStringLiteral("—"));
}

TEST(QuantityText, CarriesItsUnit)
{
    // The unit follows the number through the nb separator. An empty unit gives the number alone
    // with no trailing separator.
    EXPECT_EQ(quantities::text(114.5, QStringLiteral("кг")), nb("114,50_кг"));
    EXPECT_EQ(quantities::text(3, QStringLiteral("шт")), nb("3_шт"));
    EXPECT_EQ(quantities::text(2000, QStringLiteral("л")), nb("2_000_л"));
    EXPECT_EQ(quantities::text(-1.5, QString()), QStringLiteral("-1,50"));
    EXPECT_EQ(quantities::text(0.375, QStringLiteral("кг"), Decimals::three), nb("0,375_кг"));
}

TEST(QuantityText, WeighedGoodsShowTheGramCountedGoodsDoNot)
{
    // Units measured out (кг, Л., м) show a needed third decimal, but 2.5 кг stays at two. A
    // counted unit rounds 0.456 to "0,46". NaN keeps its unit after the dash.
    const std::tuple<double, const char*, const char*> cases[] = {
        {0.456, "кг", "0,456_кг"}, {2.5, "кг", "2,50_кг"}, {1.25, "Л.", "1,25_Л."},
        {0.456, "шт", "0,46_шт"},  {3, "кг", "3_кг"},      {12.345, "м", "12,345_м"},
    };
    for (const auto& [value, unit, expected] : cases)
        EXPECT_EQ(quantities::text(value, QString::fromUtf8(unit)), nb(expected)) << unit;
    EXPECT_EQ(quantities::text(std::nan(""), QStringLiteral("кг")), nb("—_кг"));
    // The number alone, for lines that name the unit once.
    EXPECT_EQ(quantities::number(0.456, QStringLiteral("кг")), QStringLiteral("0,456"));
    EXPECT_EQ(quantities::number(0.456, QStringLiteral("шт")), QStringLiteral("0,46"));
}

TEST(QuantityUnits, WhichAreMeasuredOutAndToTheGram)
{
    // Matching ignores case, surrounding spaces and a trailing point. An empty unit or one with
    // extra characters such as "кг2" does not count.
    for (const char* unit : {"кг", "КГ", "г", "л", "мл", "м", "см", " кг. "})
        EXPECT_TRUE(quantities::isFractionalUnit(QString::fromUtf8(unit))) << unit;
    for (const char* unit : {"шт", "уп", "", "кг2", "мм2"})
        EXPECT_FALSE(quantities::isFractionalUnit(QString::fromUtf8(unit))) << unit;
    // Rounds to three decimals by magnitude, so -0.0006 becomes -0.001.
    const std::pair<double, double> cases[] = {{0.4564, 0.456}, {0.4566, 0.457}, {2, 2}, {-0.0006, -0.001}};
    for (const auto& [value, expected] : cases)
        EXPECT_DOUBLE_EQ(quantities::toThousandths(value), expected) << value;
}

TEST(QuantityText, AFieldShowsWhatWasStoredToTheGram)
{
    // Whole values show bare digits and other values at least two decimals. A third is shown only
    // when stored: 0.1 shows "0,10", and 0.0625 rounds to "0,063".
    const std::pair<double, const char*> cases[] = {
        {2, "2"},          {2.5, "2,50"},           {0.375, "0,375"}, {0.1, "0,10"},
        {0.0625, "0,063"}, {1250.125, "1_250,125"}, {-0.5, "-0,50"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(quantities::editable(value), nb(expected)) << value;
}

TEST(QuantityParse, ReadsACommaOrAPointAndGroupedDigits)
{
    // A comma or a point, grouping by nb form or a space, and a leading separator are accepted. A
    // unit suffix, repeated separators, NaN and overflow give nullopt.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"0,375", 0.375},
        {"0.375", 0.375},
        {" 2,5 ", 2.5},
        {"1_250,125", 1250.125},
        {"1 000", 1000},
        {"-3", -3},
        {",5", 0.5},
        {"12", 12},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1,2,3", std::nullopt},
        {"2,5 кг", std::nullopt},
        {"nan", std::nullopt},
        {"1e400", std::nullopt},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(quantities::parse(nb(typed)), expected) << typed;

    // What a person is shown reads back as the same number.
    for (double value : {1234567.25, -0.5, 40.0, 0.375, 2.5})
        EXPECT_EQ(quantities::parse(quantities::editable(value)), value) << value;
    for (double value : {1234567.25, -0.5, 40.0})
        EXPECT_DOUBLE_EQ(*quantities::parse(quantities::text(value)), value) << value;
}

TEST(QuantityCompare, OneToleranceForEveryComparison)
{
    const double summed = 0.1 + 0.2; // 0.30000000000000004
    EXPECT_TRUE(quantities::equal(summed, 0.3));
    EXPECT_FALSE(quantities::equal(0.3, 0.301));
    EXPECT_TRUE(quantities::isZero(summed - 0.3));
    EXPECT_FALSE(quantities::isZero(0.001));
    // Asking for exactly what there is, give or take a rounding error, is not asking for more.
    EXPECT_FALSE(quantities::exceeds(summed, 0.3));
    EXPECT_FALSE(quantities::exceeds(2, 2.5));
    EXPECT_TRUE(quantities::exceeds(2.001, 2));
    EXPECT_TRUE(quantities::exceeds(0.001, 0));
    EXPECT_FALSE(quantities::exceeds(-0.5, 0));
    EXPECT_TRUE(quantities::isWhole(0.1 + 0.2 + 0.7));
    EXPECT_FALSE(quantities::isWhole(2.5));
    // NaN and infinity are never whole.
    EXPECT_FALSE(quantities::isWhole(std::nan("")));
    EXPECT_FALSE(quantities::isWhole(std::numeric_limits<double>::infinity()));
}

TEST(QuantityBookText, StoredTextsKeepTheirShortestPointForm)
{
    // The shortest decimal that reads back as the same double, with a point. Whole values keep
    // ".0", and 0.1 + 0.2 keeps all its digits, unlike text.
    const std::pair<double, const char*> cases[] = {
        {3, "3.0"},
        {2.5, "2.5"},
        {4.5, "4.5"},
        {0.5, "0.5"},
        {0, "0.0"},
        {1.25, "1.25"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-2, "-2.0"},
        {1234567, "1234567.0"},
        {5.01, "5.01"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(quantities::bookText(value), QString::fromLatin1(expected)) << value;
}

} // namespace
} // namespace vildo
