#pragma once

#include <QDateTime>

#include <limits>

namespace vildo {

// The local wall time of many stored UTC moments. Every local conversion asks the system for its zone again,
// which costs a file lookup; zones change their offsets only at quarter hours, so the offset is looked up
// once per quarter hour and reused while the moments stay in it.
class LocalTimes
{
public:
    // Seconds the local zone is ahead of UTC at the moment.
    int offsetSeconds(qint64 utcMsecs);
    // The same moment with the local offset of that time fixed on it: its date() and time() are the local
    // ones, and comparing two of them never asks the system again.
    QDateTime local(const QDateTime& moment);
    // The local fields alone, for writing them out.
    QDateTime wallClock(const QDateTime& moment);

private:
    qint64 m_quarter = std::numeric_limits<qint64>::min();
    int m_offsetSeconds = 0;
};

} // namespace vildo
