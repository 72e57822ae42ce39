#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace vildo {

// A half-open span of time [start, end) used to filter stored timestamps, which are UTC texts in the
// layout of SQLite's datetime('now'): created_at >= sqlStart() AND created_at < sqlEnd().
class Period
{
public:
    Period(QDateTime start, QDateTime end) : m_start(std::move(start)), m_end(std::move(end)) {}

    // The local calendar day holding the moment: local midnight plus exactly 24 hours.
    static Period day(const QDateTime& moment);
    // From the first one's day to the last one's day, inclusive; the first day alone when last lies before
    // it.
    static Period days(const QDateTime& first, const QDateTime& last);
    // Unbounded without a first date-time, otherwise days(first, last).
    static Period range(const std::optional<QDateTime>& first, const QDateTime& last);
    // 1 January of year 1 to 31 December 9999, both at 00:00 UTC.
    static const Period& unbounded();

    const QDateTime& start() const { return m_start; }
    const QDateTime& end() const { return m_end; }
    QString sqlStart() const { return formatForSql(m_start); }
    QString sqlEnd() const { return formatForSql(m_end); }

    // UTC in the stored layout "yyyy-MM-dd HH:mm:ss"; fractions of a second are dropped.
    static QString formatForSql(const QDateTime& moment);
    // A stored UTC text read back as a local date-time; absent for NULL, empty text, a date alone or anything
    // that is not an ISO-8601 date and time.
    static std::optional<QDateTime> parseSql(const QVariant& value);
    // The same moment kept in UTC, for readers that convert many stamps at once.
    static std::optional<QDateTime> parseSqlUtc(const QVariant& value);

    QString toString() const;

private:
    QDateTime m_start;
    QDateTime m_end;
};

} // namespace vildo
