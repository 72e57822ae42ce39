/*
 * Caches the local UTC offset for each quarter hour of UTC time, and uses it to fix that offset on
 * a moment or to shift the moment to its wall-clock fields.
 */
#include "core/local_times.h"

namespace vildo {

namespace {

constexpr qint64 quarterHourMsecs = 15 * 60 * 1000;

} // namespace

int LocalTimes::offsetSeconds(qint64 utcMsecs)
{
    // Floor division, so negative times fall into the quarter below: -1 ms is quarter -1, not
    // quarter 0.
    const qint64 quarter =
        utcMsecs >= 0 ? utcMsecs / quarterHourMsecs : (utcMsecs - (quarterHourMsecs - 1)) / quarterHourMsecs;
    if (quarter != m_quarter) {
        m_quarter = quarter;
        // The offset is taken at the quarter's start and reused for every moment inside that
        // quarter.
        m_offsetSeconds =
            QDateTime::fromMSecsSinceEpoch(quarter * quarterHourMsecs, Qt::UTC).toLocalTime().offsetFromUtc();
    }
    return m_offsetSeconds;
}

QDateTime LocalTimes::local(const QDateTime& moment)
{
    const qint64 msecs = moment.toMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offsetSeconds(msecs));
}

QDateTime LocalTimes::wallClock(const QDateTime& moment)
{
    const qint64 msecs = moment.toMSecsSinceEpoch();
    // Still marked UTC: only its fields are read.
    return QDateTime::fromMSecsSinceEpoch(msecs + qint64(offsetSeconds(msecs)) * 1000, Qt::UTC);
}

} // namespace vildo
