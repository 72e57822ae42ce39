/*
 * Checks the Money kopeck type and the free roundToInt function: text formatting, rounding by
 * mode, conversion from roubles and floating factors, parsing typed text, reading stored SQL
 * values, checked arithmetic, and splitting an amount into shares. Most checks are tables of small
 * case structs fed to parameterised suites. Failures are compared through argumentErrorOf, which
 * turns a thrown std::invalid_argument into its message so a test can tell the rounding message
 * from the overflow message. minors flattens a list of shares into plain kopeck counts, so a whole
 * split compares in one assertion.
 */
#include "core/money.h"
#include "fixtures/test_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace vildo {
namespace {

// The qint64 edges, in kopecks, used by the formatting, overflow and allocation cases.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
// This is 2^63 exactly. kMax converted to double rounds up to it, so it is the smallest positive
// magnitude roundToInt must refuse. Doubles near it are 1024 apart, so kTwoTo63 - 1024 is the
// largest double below it and equals kMax - 1023.
constexpr double kTwoTo63 = 9223372036854775808.0;

using vildo::test::nb;

// Keeps the order of the shares, so expected vectors are compared position by position.
std::vector<qint64> minors(const QList<Money>& shares)
{
    std::vector<qint64> result;
    for (const Money& share : shares)
        result.push_back(share.minor());
    return result;
}

// Runs the call and gives the message of the std::invalid_argument it throws, or a note that it did not.
QString argumentErrorOf(const std::function<void()>& call)
{
    // Only std::invalid_argument is caught. Any other exception escapes and fails the test.
    try {
        call();
    } catch (const std::invalid_argument& error) {
        return QString::fromUtf8(error.what());
    }
    // This note never equals an expected message, so a call that does not throw fails the
    // comparison.
    return QStringLiteral("(no error)");
}

struct FormatCase
{
    qint64 minor;
    // The expected text without the currency sign, passed through nb before it is compared.
    const char* plain;
};

class MoneyFormat : public ::testing::TestWithParam<FormatCase>
{
};

// format() gives the plain text and format(true) adds the nb form of "_₽". toString must equal the
// form with the sign.
TEST_P(MoneyFormat, GroupsRoublesAndAlwaysShowsTwoKopeckDigits)
{
    const Money amount = Money::fromMinor(GetParam().minor);
    EXPECT_EQ(amount.format(), nb(GetParam().plain));
    EXPECT_EQ(amount.format(true), nb(GetParam().plain) + nb("_₽"));
    EXPECT_EQ(amount.toString(), amount.format(true));
}

// The kMin row has no positive counterpart in qint64. It checks that the sign and the last kopeck
// digits (…758,08 against …758,07 for kMax) come out right at that edge.
INSTANTIATE_TEST_SUITE_P(Table, MoneyFormat,
                         ::testing::Values(FormatCase{0, "0,00"}, FormatCase{99, "0,99"},
                                           FormatCase{-5, "-0,05"}, FormatCase{100000, "1_000,00"},
                                           FormatCase{99999, "999,99"}, FormatCase{-123456, "-1_234,56"},
                                           FormatCase{123456789, "1_234_567,89"},
                                           FormatCase{kMax, "92_233_720_368_547_758,07"},
                                           FormatCase{kMin, "-92_233_720_368_547_758,08"}));

struct RoundCase
{
    double value;
    Rounding mode;
    qint64 expected;
};

class RoundToInt : public ::testing::TestWithParam<RoundCase>
{
};

TEST_P(RoundToInt, FollowsTheMode)
{
    EXPECT_EQ(roundToInt(GetParam().value, GetParam().mode), GetParam().expected) << GetParam().value;
}

// 0.285 * 100 is 28.499999999999996 as a double, yet half-up must give 29, so a value a
// representation error short of a half still counts as a half. Halves go away from zero (-2.5 to
// -3), and -0.4 and -0.0 both give plain 0.
INSTANTIATE_TEST_SUITE_P(
    HalfUp, RoundToInt,
    ::testing::Values(RoundCase{0.285 * 100, Rounding::halfUp, 29},
                      RoundCase{-0.285 * 100, Rounding::halfUp, -29}, RoundCase{28.4, Rounding::halfUp, 28},
                      RoundCase{2.5, Rounding::halfUp, 3}, RoundCase{-2.5, Rounding::halfUp, -3},
                      RoundCase{-0.4, Rounding::halfUp, 0}, RoundCase{-0.0, Rounding::halfUp, 0}));
// Exact halves go to the even neighbour in both signs. 2.5000000005 still counts as a half and
// gives 2, while 2.51 gives 3, so values within a small tolerance of .5 are treated as halves.
INSTANTIATE_TEST_SUITE_P(
    HalfEven, RoundToInt,
    ::testing::Values(RoundCase{2.5, Rounding::halfEven, 2}, RoundCase{3.5, Rounding::halfEven, 4},
                      RoundCase{-2.5, Rounding::halfEven, -2}, RoundCase{-3.5, Rounding::halfEven, -4},
                      RoundCase{2.5000000005, Rounding::halfEven, 2}, RoundCase{2.51, Rounding::halfEven, 3},
                      RoundCase{2.49, Rounding::halfEven, 2}, RoundCase{0.5, Rounding::halfEven, 0}));
// Down truncates toward zero, so -2.999 gives -2. The largest double below 2^63 is accepted and
// converted exactly, to kMax - 1023.
INSTANTIATE_TEST_SUITE_P(Down, RoundToInt,
                         ::testing::Values(RoundCase{2.999, Rounding::down, 2},
                                           RoundCase{-2.999, Rounding::down, -2},
                                           RoundCase{kTwoTo63 - 1024, Rounding::down, kMax - 1023},
                                           RoundCase{-(kTwoTo63 - 1024), Rounding::down, -(kMax - 1023)}));
// Up goes away from zero (-2.001 to -3). An exact integer, including zero, stays as it is.
INSTANTIATE_TEST_SUITE_P(Up, RoundToInt,
                         ::testing::Values(RoundCase{2.001, Rounding::up, 3},
                                           RoundCase{-2.001, Rounding::up, -3},
                                           RoundCase{2.0, Rounding::up, 2}, RoundCase{0.0, Rounding::up, 0}));

TEST(RoundToIntRefuses, NonFiniteValuesAndMagnitudesOutsideTheRange)
{
    // NaN, both infinities, ±2^63 and a far larger magnitude. Each must be refused in all four
    // modes with a message that starts with the rounding text.
    const double refused[] = {std::nan(""),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              kTwoTo63,
                              -kTwoTo63,
                              1e300};
    for (double value : refused) {
        for (Rounding mode : {Rounding::halfUp, Rounding::halfEven, Rounding::down, Rounding::up}) {
            const QString message = argumentErrorOf([&] { roundToInt(value, mode); });
            EXPECT_TRUE(message.startsWith(QStringLiteral("Нельзя округлить "))) << message.toStdString();
        }
    }
}

// Roubles are scaled to kopecks and rounded half up like roundToInt. 1999 × 1.5 = 2998.5 gives
// 2999, and 6 percent of 100000 kopecks gives 6000.
TEST(MoneyConversion, RoublesRoundHalfUpAndMultiplicationToo)
{
    EXPECT_EQ(Money::fromRubles(0.285).minor(), 29);
    EXPECT_EQ(Money::fromRubles(-0.285).minor(), -29);
    EXPECT_EQ(Money::fromRubles(0.284).minor(), 28);
    EXPECT_EQ(Money::fromMinor(1999).multiply(1.5).minor(), 2999);
    EXPECT_EQ(Money::fromMinor(100000).percent(6).minor(), 6000);
    EXPECT_EQ(Money::fromMinor(-1999).multiply(1.5).minor(), -2999);
    EXPECT_DOUBLE_EQ(Money::fromMinor(-123456).toDouble(), -1234.56);
}

struct ParseCase
{
    const char* text;
    // The amount the text must read as, in kopecks.
    qint64 expected;
};

class MoneyTryParseAccepts : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(MoneyTryParseAccepts, TypedAmount)
{
    const std::optional<Money> parsed = Money::tryParse(nb(GetParam().text));
    ASSERT_TRUE(parsed.has_value()) << GetParam().text;
    EXPECT_EQ(parsed->minor(), GetParam().expected);
}

// Accepted forms include nb-grouped or space-grouped digits, a point or comma, an explicit sign,
// an exponent, a separator with nothing on one side, and the rouble sign on either side. 10^12
// roubles (10^14 kopecks) is the largest accepted magnitude.
INSTANTIATE_TEST_SUITE_P(Forms, MoneyTryParseAccepts,
                         ::testing::Values(ParseCase{"1_234,56_₽", 123456}, ParseCase{"1 234,56", 123456},
                                           ParseCase{"  12.5  ", 1250}, ParseCase{"-5", -500},
                                           ParseCase{"+5,1", 510}, ParseCase{"0,285", 29},
                                           ParseCase{"1e3", 100000}, ParseCase{"5.", 500},
                                           ParseCase{",5", 50}, ParseCase{"₽ 7", 700},
                                           ParseCase{"1000000000000", 100000000000000},
                                           ParseCase{"-1_000_000_000_000,00", -100000000000000}));

// Half a kopeck is decided on the typed digits, so large amounts round like small ones.
INSTANTIATE_TEST_SUITE_P(HalfKopecks, MoneyTryParseAccepts,
                         ::testing::Values(ParseCase{"141107.205", 14110721}, ParseCase{"141107,204", 14110720},
                                           ParseCase{"0.005", 1}, ParseCase{"0.0049999", 0},
                                           ParseCase{"-0.005", -1}, ParseCase{"-141107,205", -14110721},
                                           ParseCase{"131072.125", 13107213}, ParseCase{"1.00005e2", 10001},
                                           ParseCase{"5e-3", 1}, ParseCase{"1e-400", 0},
                                           ParseCase{"92233720368.545", 9223372036855},
                                           ParseCase{"999999999999.995", 100000000000000},
                                           ParseCase{"999999999999.994999", 99999999999999},
                                           ParseCase{"00000123.4550000000000000000001", 12346}));

class MoneyTryParseRefuses : public ::testing::TestWithParam<const char*>
{
};

TEST_P(MoneyTryParseRefuses, AnythingElse)
{
    EXPECT_FALSE(Money::tryParse(nb(GetParam())).has_value()) << GetParam();
}

// "1000000000000.000001" is refused although it would round to the same 10^14 kopecks that
// "999999999999.995" reaches, so the limit applies to the typed value before rounding. Grouping by
// commas, repeated points or signs, a bare exponent, hex, NaN, infinity and non-ASCII digits are
// all refused.
INSTANTIATE_TEST_SUITE_P(Forms, MoneyTryParseRefuses,
                         ::testing::Values("", "   ", "_", "₽", "abc", "12abc", "1,234,56", "1.2.3", "--5",
                                           "1e", "0x10", "nan", "inf", "Infinity", "1e400", "١٢",
                                           "1000000000000,01", "-1e13", "1e19",
                                           "1000000000000.000001", "1e1000000000000"));

TEST(MoneyFromSql, ReadsEachStoredKind)
{
    EXPECT_EQ(Money::fromSql(QVariant()).minor(), 0);
    EXPECT_EQ(Money::fromSql(QVariant(qlonglong(1500))).minor(), 1500);
    EXPECT_EQ(Money::fromSql(QVariant(-7)).minor(), -7);
    EXPECT_EQ(Money::fromSql(QVariant(15.0)).minor(), 1500);
    EXPECT_EQ(Money::fromSql(QVariant(0.285)).minor(), 29);
    EXPECT_EQ(Money::fromSql(QVariant(QStringLiteral("15,50"))).minor(), 1550);
    EXPECT_EQ(Money::fromSql(QVariant(QStringLiteral("пятнадцать"))).minor(), 0);
    EXPECT_EQ(Money::fromSql(QVariant(QString())).minor(), 0);
    // A stored REAL no kopeck amount can hold is reported, not read as zero.
    EXPECT_TRUE(
        argumentErrorOf([] { Money::fromSql(QVariant(1e300)); }).startsWith(QStringLiteral("Нельзя")));
}

TEST(MoneyArithmetic, WorksOnKopecks)
{
    const Money a = Money::fromMinor(1050);
    const Money b = Money::fromMinor(-300);
    EXPECT_EQ((a + b).minor(), 750);
    EXPECT_EQ((a - b).minor(), 1350);
    EXPECT_EQ((-a).minor(), -1050);
    EXPECT_EQ(b.abs().minor(), 300);
    EXPECT_EQ(Money::sum(QList<Money>{a, b, a}).minor(), 1800);
    // The sum of an empty list is zero, not an error.
    EXPECT_EQ(Money::sum(std::vector<Money>{}), Money::zero());
    EXPECT_EQ(Money::sum({a, b}).minor(), 750);
    // compareTo gives -1, 0 or 1 rather than the size of the difference.
    EXPECT_EQ(a.compareTo(b), 1);
    EXPECT_EQ(b.compareTo(a), -1);
    EXPECT_EQ(a.compareTo(Money::fromMinor(1050)), 0);
    EXPECT_TRUE(b < a);
    EXPECT_EQ(Money(), Money::zero());
    EXPECT_NE(a, b);
}

TEST(MoneyOverflow, IsRefusedInsteadOfWrapping)
{
    const Money max = Money::fromMinor(kMax);
    const Money min = Money::fromMinor(kMin);
    const Money one = Money::fromMinor(1);
    // Every case leaves qint64. -min and abs(min) overflow because |kMin| is one more than kMax.
    // Each must throw with the same overflow message rather than wrap.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"max + 1", [&] { (void)(max + one); }},
        {"min - 1", [&] { (void)(min - one); }},
        {"0 - min", [&] { (void)(Money() - min); }},
        {"-min", [&] { (void)(-min); }},
        {"abs(min)", [&] { (void)min.abs(); }},
        {"max * 2", [&] { (void)max.multiply(2); }},
        {"min * -1", [&] { (void)min.multiply(-1); }},
        {"1 * 1e300", [&] { (void)one.multiply(1e300); }},
        {"max percent 200", [&] { (void)max.percent(200); }},
        {"sum(max, 1)",
         [&] {
             (void)Money::sum({max, one});
         }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(argumentErrorOf(call), QStringLiteral("Сумма слишком велика")) << name;

    // Floating input that is no number at all keeps the rounding message.
    EXPECT_TRUE(
        argumentErrorOf([&] { (void)one.multiply(std::nan("")); }).startsWith(QStringLiteral("Нельзя")));
    EXPECT_TRUE(argumentErrorOf([] { (void)Money::fromRubles(1e17); }).startsWith(QStringLiteral("Нельзя")));
    // The edges themselves are fine.
    EXPECT_EQ((max - one + one).minor(), kMax);
    // Negating kMax is exact and lands one above kMin.
    EXPECT_EQ((-max).minor(), kMin + 1);
}

struct AllocateCase
{
    qint64 amount;
    int parts;
    std::vector<qint64> expected;
};

class MoneyAllocate : public ::testing::TestWithParam<AllocateCase>
{
};

// allocate splits into equal parts and gives the leftover kopecks, one each, to the first shares.
// Negative amounts mirror this, so -1 in two parts is -1 and 0. kMax is odd, so its first half
// gets the extra kopeck, while kMin splits evenly.
TEST_P(MoneyAllocate, SplitsExactlyWithLeftoverFirst)
{
    EXPECT_EQ(minors(Money::fromMinor(GetParam().amount).allocate(GetParam().parts)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, MoneyAllocate,
                         ::testing::Values(AllocateCase{100, 3, {34, 33, 33}},
                                           AllocateCase{-100, 3, {-34, -33, -33}},
                                           AllocateCase{2, 3, {1, 1, 0}}, AllocateCase{100, 1, {100}},
                                           AllocateCase{0, 2, {0, 0}}, AllocateCase{-1, 2, {-1, 0}},
                                           AllocateCase{kMin, 2, {kMin / 2, kMin / 2}},
                                           AllocateCase{kMax, 2, {kMax / 2 + 1, kMax / 2}}));

struct WeightsCase
{
    qint64 amount;
    QList<double> weights;
    std::vector<qint64> expected;
};

class MoneyAllocateByWeights : public ::testing::TestWithParam<WeightsCase>
{
};

// Each share is the amount times its weight over the weight total, cut down to whole kopecks, and
// the leftover goes to the first shares. For {2, 1} of 100, 66.67 and 33.33 become 66 and 33, and
// the leftover 1 makes 67.
TEST_P(MoneyAllocateByWeights, SplitsInProportionWithLeftoverToTheFirstShares)
{
    EXPECT_EQ(minors(Money::fromMinor(GetParam().amount).allocateByWeights(GetParam().weights)),
              GetParam().expected);
}

// All-zero weights and the weights {1, -1} both give the equal split.
INSTANTIATE_TEST_SUITE_P(
    Table, MoneyAllocateByWeights,
    ::testing::Values(WeightsCase{100, {1, 1, 1}, {34, 33, 33}}, WeightsCase{100, {2, 1}, {67, 33}},
                      WeightsCase{10, {0, 0}, {5, 5}}, WeightsCase{-100, {1, 1, 1}, {-34, -33, -33}},
                      WeightsCase{1, {1, 1, 1}, {1, 0, 0}},
                      // The leftover goes by list order, not to the largest fraction (0.9 of a kopeck here).
                      WeightsCase{10, {1, 8.9}, {2, 8}}, WeightsCase{100, {0, 1}, {0, 100}},
                      WeightsCase{100, {1, -1}, {50, 50}}));

TEST(MoneyAllocation, SharesAddUpEvenWhereDoublesLoseKopecks)
{
    // At kMax the double shares are hundreds of kopecks apart in precision. The total must still
    // be exact, while the first and last shares may differ by up to 1000 kopecks.
    const QList<Money> shares = Money::fromMinor(kMax).allocateByWeights({1, 1, 1});
    EXPECT_EQ(Money::sum(shares).minor(), kMax);
    EXPECT_LE(shares.first().minor() - shares.last().minor(), 1000);
}

TEST(MoneyAllocation, NeedsAtLeastOneShare)
{
    const Money amount = Money::fromMinor(100);
    const QString noShare = QStringLiteral("Нужна хотя бы одна доля");
    // Zero or negative part counts and an empty weight list share one message. A NaN weight
    // instead fails with the rounding message.
    EXPECT_EQ(argumentErrorOf([&] { amount.allocate(0); }), noShare);
    EXPECT_EQ(argumentErrorOf([&] { amount.allocate(-1); }), noShare);
    EXPECT_EQ(argumentErrorOf([&] { amount.allocateByWeights({}); }), noShare);
    EXPECT_TRUE(argumentErrorOf([&] {
                    amount.allocateByWeights({1, std::nan("")});
                }).startsWith(QStringLiteral("Нельзя округлить")));
}

} // namespace
} // namespace vildo
