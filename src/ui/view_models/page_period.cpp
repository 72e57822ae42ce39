/*
 * Computes a page period's start from its span and a given moment, and lets follow() move the
 * period along with the clock. Once choose() has been called, follow() leaves the chosen dates as
 * they are.
 */
#include "ui/view_models/page_period.h"

namespace vildo {

namespace {

// Thirty days in seconds (30 × 86 400).
constexpr qint64 thirtyDays = 2'592'000;

QDateTime spanStart(PagePeriod::Span span, const QDateTime& now)
{
    // Today's date comes from the local time, so "this month" and "this year" match the user's
    // calendar.
    const QDate today = now.toLocalTime().date();
    switch (span) {
    case PagePeriod::Span::thisMonth:
        return QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0));
    case PagePeriod::Span::thisYear:
        return QDateTime(QDate(today.year(), 1, 1), QTime(0, 0));
    case PagePeriod::Span::last30Days:
        break;
    }
    // Only last30Days reaches this line: the start is exactly thirty days before now, not a
    // midnight.
    return now.addSecs(-thirtyDays);
}

} // namespace

PagePeriod::PagePeriod(Span span, const QDateTime& now) : m_span(span)
{
    follow(now);
}

void PagePeriod::choose(const QDateTime& start, const QDateTime& end)
{
    m_chosen = true;
    m_start = start;
    m_end = end;
}

void PagePeriod::follow(const QDateTime& now)
{
    if (m_chosen)
        return;
    m_start = spanStart(m_span, now);
    m_end = now;
}

} // namespace vildo
