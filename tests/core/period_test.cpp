/*
 * Checks Period, which widens local moments to whole local days and moves moments to and from SQL
 * text stored in UTC. The local and utc helpers build moments in the two time specs. Since
 * QDateTime equality compares instants, a local and a UTC value can be compared directly. The
 * fixed zone is three hours ahead, so each local midnight is 21:00 UTC of the day before, which
 * the sqlStart and sqlEnd texts show.
 */
#include "core/period.h"

#include <gtest/gtest.h>

namespace vildo {
namespace {

// The tests run in a fixed zone three hours ahead of UTC (see test_main.cpp).
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    // Uses Qt::LocalTime, the process zone fixed for the tests.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// 14:30 local widens to local midnight through the next local midnight. UTC 22:00 is 01:00 local
// on the next day, so it opens that day.
TEST(PeriodDay, IsTheLocalCalendarDayWrittenInUtc)
{
    const Period day = Period::day(local(2024, 3, 15, 14, 30));
    EXPECT_EQ(day.start(), local(2024, 3, 15));
    EXPECT_EQ(day.end(), local(2024, 3, 16));
    EXPECT_EQ(day.sqlStart(), QStringLiteral("2024-03-14 21:00:00"));
    EXPECT_EQ(day.sqlEnd(), QStringLiteral("2024-03-15 21:00:00"));

    // A UTC moment late in the evening is already the next local day.
    EXPECT_EQ(Period::day(utc(2024, 3, 15, 22, 0)).start(), local(2024, 3, 16));
    // Midnight itself opens its day.
    EXPECT_EQ(Period::day(local(2024, 3, 15)).start(), local(2024, 3, 15));
}

// The end is exclusive: the midnight after the last day. When the last moment is earlier on the
// same day as the first, the period is still that one day.
TEST(PeriodDays, RunsFromTheFirstDayToTheEndOfTheLast)
{
    const Period days = Period::days(local(2024, 3, 1, 18, 0), local(2024, 3, 3, 9, 0));
    EXPECT_EQ(days.start(), local(2024, 3, 1));
    EXPECT_EQ(days.end(), local(2024, 3, 4));

    const Period sameDay = Period::days(local(2024, 3, 1, 18, 0), local(2024, 3, 1, 6, 0));
    EXPECT_EQ(sameDay.start(), local(2024, 3, 1));
    EXPECT_EQ(sameDay.end(), local(2024, 3, 2));
}

// The bounds are not swapped. An earlier last day is dropped and only the first day remains.
TEST(PeriodDays, LastBeforeFirstGivesTheFirstDayAlone)
{
    const Period period = Period::days(local(2024, 3, 10, 12, 0), local(2024, 3, 5, 12, 0));
    EXPECT_EQ(period.start(), local(2024, 3, 10));
    EXPECT_EQ(period.end(), local(2024, 3, 11));
}

// Without a first date the last date is ignored and the period is the unbounded one, stored as the
// extreme date texts. With a first date it widens like days.
TEST(PeriodRange, WithoutAFirstDateIsUnbounded)
{
    const Period all = Period::range(std::nullopt, local(2024, 3, 10));
    EXPECT_EQ(all.sqlStart(), QStringLiteral("0001-01-01 00:00:00"));
    EXPECT_EQ(all.sqlEnd(), QStringLiteral("9999-12-31 00:00:00"));
    EXPECT_EQ(all.start(), Period::unbounded().start());
    EXPECT_EQ(all.end(), Period::unbounded().end());

    const Period bounded = Period::range(local(2024, 3, 1, 10, 0), local(2024, 3, 10, 10, 0));
    EXPECT_EQ(bounded.start(), local(2024, 3, 1));
    EXPECT_EQ(bounded.end(), local(2024, 3, 11));
}

TEST(PeriodParseSql, ReadsStoredUtcTextsAsLocalTime)
{
    const QDateTime expected = utc(2024, 5, 1, 10, 0);
    // Accepted variants include a space or T, a Z suffix, surrounding spaces, missing seconds,
    // hour only, the compact form and milliseconds. Each is read as UTC and returned in local
    // spec, so 10:00 shows as 13:00.
    const char* accepted[] = {"2024-05-01 10:00:00",    "2024-05-01T10:00:00Z", "  2024-05-01 10:00:00  ",
                              "2024-05-01 10:00",       "2024-05-01T10",        "20240501T100000",
                              "2024-05-01 10:00:00.000"};
    for (const char* text : accepted) {
        const std::optional<QDateTime> parsed = Period::parseSql(QString::fromUtf8(text));
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(*parsed, expected) << text;
        EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime) << text;
        EXPECT_EQ(parsed->time(), QTime(13, 0)) << text;
    }

    // Digits past milliseconds are cut, not rounded: .1234 becomes 123 ms.
    const std::optional<QDateTime> withFraction =
        Period::parseSql(QStringLiteral("2024-05-01 10:00:00.1234"));
    ASSERT_TRUE(withFraction.has_value());
    EXPECT_EQ(withFraction->toUTC().time(), QTime(10, 0, 0, 123));
}

TEST(PeriodParseSql, GivesAbsentForAnythingElse)
{
    EXPECT_FALSE(Period::parseSql(QVariant()).has_value());
    // A date alone, an explicit offset, an impossible month, day or hour, and trailing text are
    // all refused, as is a doubled zone letter.
    const char* refused[] = {"",
                             "   ",
                             "вчера",
                             "2024-05-01",
                             "2024-05-01 10:00:00+03:00",
                             "2024-13-01 10:00:00",
                             "2024-02-30 10:00:00",
                             "2024-05-01 25:00:00",
                             "2024-05-01 10:00:00 extra",
                             "2024-05-01 10:00:00zZ"};
    for (const char* text : refused)
        EXPECT_FALSE(Period::parseSql(QString::fromUtf8(text)).has_value()) << text;
}

TEST(PeriodFormatForSql, RoundTripsToTheSecond)
{
    const QDateTime moment(QDate(2024, 1, 2), QTime(1, 2, 3, 456), Qt::LocalTime);
    const QString stored = Period::formatForSql(moment);
    // The value is written in UTC to the second, which moves 01:02 local back to 22:02 of the
    // previous day. Milliseconds are dropped, so the read-back equals the moment less 456 ms.
    EXPECT_EQ(stored, QStringLiteral("2024-01-01 22:02:03"));
    const std::optional<QDateTime> back = Period::parseSql(stored);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, moment.addMSecs(-456));
}

} // namespace
} // namespace vildo
