/*
 * Builds half-open spans of local days and moves date-times to and from the stored UTC text. day()
 * takes the local date of a moment and adds 86400 seconds to its start. days() and range() build
 * on day() and unbounded(). parseSqlUtc tries the fixed stored layout first and falls back to a
 * general ISO-8601 pattern. parseSql converts its result to local time, and formatForSql writes
 * the layout the fast reader expects.
 */
#include "core/period.h"

#include <QRegularExpression>

namespace vildo {

namespace {

constexpr qint64 kSecondsPerDay = 86400;

// Reads `count` characters from `from` as a decimal number, or gives -1 at the first non-digit;
// callers check the length before calling, so every index is in range.
int digitsAt(const QString& text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "yyyy-MM-dd HH:mm:ss" with an optional ".zzz", as the program itself writes every time: read without the
// general pattern, since reports read hundreds of thousands of them.
std::optional<QDateTime> parseCanonical(const QString& text)
{
    // Only the two fixed lengths pass, with every separator in its place, before any digit is
    // read.
    const qsizetype length = text.size();
    if ((length != 19 && length != 23) || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' ||
        text[13] != u':' || text[16] != u':' || (length == 23 && text[19] != u'.'))
        return std::nullopt;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    const int millisecond = length == 23 ? digitsAt(text, 20, 3) : 0;
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || millisecond < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    // QDate and QTime refuse parts the digit check lets through, such as month 13 or minute 60.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

Period Period::day(const QDateTime& moment)
{
    QDateTime start = moment.toLocalTime().date().startOfDay();
    QDateTime end = start.addSecs(kSecondsPerDay);
    return Period(std::move(start), std::move(end));
}

Period Period::days(const QDateTime& first, const QDateTime& last)
{
    const Period firstDay = day(first);
    QDateTime end = day(last).end();
    // Last's day ends at or before first's day starts only when last is earlier, and then the span
    // is the first day alone.
    if (end <= firstDay.start())
        end = firstDay.end();
    return Period(firstDay.start(), std::move(end));
}

Period Period::range(const std::optional<QDateTime>& first, const QDateTime& last)
{
    return first ? days(*first, last) : unbounded();
}

const Period& Period::unbounded()
{
    static const Period period(QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
                               QDateTime(QDate(9999, 12, 31), QTime(0, 0), Qt::UTC));
    return period;
}

QString Period::formatForSql(const QDateTime& moment)
{
    // With four-digit years this fixed-width layout sorts as text in the same order as in time,
    // which string comparisons on stored columns rely on.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> Period::parseSql(const QVariant& value)
{
    std::optional<QDateTime> moment = parseSqlUtc(value);
    if (moment)
        moment = moment->toLocalTime();
    return moment;
}

std::optional<QDateTime> Period::parseSqlUtc(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (std::optional<QDateTime> canonical = parseCanonical(text))
        return canonical;
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    // Only the first space becomes the "T" separator the pattern requires.
    if (space >= 0)
        text[space] = QLatin1Char('T');
    // Stored texts carry no zone mark; they are UTC. A zone may only follow a time, so a date alone fails.
    if (!text.endsWith(QLatin1Char('Z')))
        text += QLatin1Char('Z');

    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})"
                       "T([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?Z$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;

    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // Milliseconds are the finest a QDateTime keeps; further digits are dropped.
    const QString fraction = match.captured(7).left(3).leftJustified(3, QLatin1Char('0'));
    // Missing minutes or seconds leave an empty capture, whose toInt() is 0.
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(),
                     fraction.toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QString Period::toString() const
{
    return QStringLiteral("Period(") + m_start.toString(Qt::ISODate) + QStringLiteral(" .. ") +
           m_end.toString(Qt::ISODate) + QLatin1Char(')');
}

} // namespace vildo
