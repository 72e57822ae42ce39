#pragma once
// State layer: the period a page shows, kept up with the clock while nobody has chosen other days.

#include <QDateTime>

namespace vildo {

// A page's period. It opens as its span up to the current moment, and until other days are chosen follow()
// moves that span up to the clock's new "now": a program left running overnight counts the new day, and a
// new month starts the month afresh. Days someone chose stay exactly as chosen.
class PagePeriod
{
public:
    enum class Span
    {
        thisMonth,  // from the 1st of the current month at local midnight
        last30Days, // the last 2 592 000 seconds
        thisYear,   // from 1 January at local midnight
    };

    PagePeriod(Span span, const QDateTime& now);

    const QDateTime& start() const { return m_start; }
    const QDateTime& end() const { return m_end; }
    // Still the opening span, ending at whatever "now" the last follow() was given.
    bool endsNow() const { return !m_chosen; }

    void choose(const QDateTime& start, const QDateTime& end);
    void follow(const QDateTime& now);

private:
    Span m_span;
    bool m_chosen = false;
    QDateTime m_start;
    QDateTime m_end;
};

} // namespace vildo
