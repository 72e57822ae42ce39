#include "core/period.h"

#include <QRegularExpression>

namespace vildo {

namespace {

constexpr qint64 kSecondsPerDay = 86400;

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
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> Period::parseSql(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype space = text.indexOf(QLatin1Char(' '));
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
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(),
                     fraction.toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC).toLocalTime();
}

QString Period::toString() const
{
    return QStringLiteral("Period(") + m_start.toString(Qt::ISODate) + QStringLiteral(" .. ") +
           m_end.toString(Qt::ISODate) + QLatin1Char(')');
}

} // namespace vildo
