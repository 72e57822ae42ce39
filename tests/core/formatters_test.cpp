/*
 * Checks the text formatters for money, counts, decimals, typed numbers and date and time:
 * grouping, the decimal comma, the minus sign and the fallbacks on unreadable input. Money cases
 * are compared with Money's own format, so both paths must agree.
 */
#include "core/formatters.h"
#include "fixtures/test_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vildo {
namespace {

using vildo::test::nb;

TEST(FormattersMoney, RoublesShowExactlyAsTheMoneyTheyBecome)
{
    // Half-kopeck, negative and large values must each match what Money::fromRubles then
    // format(true) gives.
    const double roubles[] = {0, 0.285, -0.285, 0.005, -0.004, 1234.5, -1234.56, 1234567.891, 99999999.995};
    for (double value : roubles)
        EXPECT_EQ(money(value), Money::fromRubles(value).format(true)) << value;
    EXPECT_EQ(money(-1234.56), nb("-1_234,56_₽"));
    EXPECT_EQ(money(0.285), nb("0,29_₽"));
    EXPECT_EQ(moneyText(Money::fromMinor(123456789)), nb("1_234_567,89_₽"));
}

TEST(FormattersMoney, AmountsNoKopeckCountCanHoldAreShownNotThrown)
{
    // 1e17 roubles is 1e19 kopecks, beyond qint64's maximum of about 9.22e18, yet money still
    // returns text.
    EXPECT_EQ(money(1e17), nb("100_000_000_000_000_000,00_₽"));
    EXPECT_EQ(money(-1e20), nb("-100_000_000_000_000_000_000,00_₽"));
    // For NaN and infinity only the rouble suffix is required.
    for (double value : {std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(money(value).endsWith(nb("_₽"))) << value;
}

TEST(FormattersMoney, MovementsAlwaysWriteTheirSign)
{
    // A positive amount gets a plus and a negative one a minus; zero gets neither, and true adds
    // the rouble sign.
    EXPECT_EQ(signedAmount(Money::fromMinor(123456)), nb("+1_234,56"));
    EXPECT_EQ(signedAmount(Money::fromMinor(-811700), true), nb("-8_117,00_₽"));
    EXPECT_EQ(signedAmount(Money()), QStringLiteral("0,00"));
}

TEST(FormattersMoney, MoneyFromFallsBackOnUnreadableText)
{
    EXPECT_EQ(moneyFrom(nb("1_234,56_₽")).minor(), 123456);
    // Without a fallback, unreadable text becomes zero; with one, the fallback is returned, and
    // "1e13" also returns the fallback.
    EXPECT_EQ(moneyFrom(QStringLiteral("abc")), Money::zero());
    EXPECT_EQ(moneyFrom(QStringLiteral("abc"), Money::fromMinor(700)).minor(), 700);
    EXPECT_EQ(moneyFrom(QStringLiteral("1e13"), Money::fromMinor(700)).minor(), 700);
}

TEST(FormattersNumber, ReadsTypedNumbers)
{
    // A decimal comma or point, surrounding spaces and an exponent are accepted; several commas,
    // trailing letters, NaN or an overflowing exponent give 0.
    const std::pair<const char*, double> cases[] = {
        {"1 000,5", 1000.5}, {" 2.5 ", 2.5}, {"-3", -3},   {"1e3", 1000},
        {",5", 0.5},         {"abc", 0},     {"", 0},      {"1,2,3", 0},
        {"nan", 0},          {"1e400", 0},   {"12abc", 0}, {"1_234_567,5", 1234567.5},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(numberFrom(nb(text)), expected) << text;
}

TEST(FormattersNumber, NumbersAreGroupedWithADecimalCommaAndTheMoneyMinus)
{
    const std::pair<qint64, const char*> counts[] = {
        {0, "0"},
        {999, "999"},
        {3000, "3_000"},
        {-12500, "-12_500"},
        {1000000, "1_000_000"},
        {std::numeric_limits<qint64>::min(), "-9_223_372_036_854_775_808"},
    };
    for (const auto& [value, expected] : counts)
        EXPECT_EQ(countText(value), nb(expected)) << value;

    struct Decimal
    {
        double value;
        int decimals;
        const char* text;
    };
    // 12.46 to one place is 12,5 and -0.04 to one place loses its minus as 0,0; asking for nine
    // places still shows six.
    const Decimal decimals[] = {
        {12.46, 1, "12,5"},
        {-8117, 2, "-8_117,00"},
        {1000000, 0, "1_000_000"},
        {0.05, 0, "0"},
        {-0.04, 1, "0,0"},
        {2.5, 9, "2,500000"},
        {-1e18, 0, "-1_000_000_000_000_000_000"},
    };
    for (const Decimal& c : decimals)
        EXPECT_EQ(decimalText(c.value, c.decimals), nb(c.text)) << c.value << " " << c.decimals;

    // The same minus and grouping as amounts.
    EXPECT_EQ(decimalText(-698513, 2), Money::fromMinor(-69851300).format());
}

TEST(FormattersDateTime, ShowsDayMonthYearAndTime)
{
    // Day first, zero-padded, and seconds are dropped.
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2024, 1, 5), QTime(9, 7), Qt::LocalTime)),
              QStringLiteral("05.01.2024 09:07"));
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))),
              QStringLiteral("31.12.2024 23:59"));
}

} // namespace
} // namespace vildo
