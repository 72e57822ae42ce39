#pragma once

#include <QDateTime>

namespace vildo {

// The one source of the current time. Tests hand in a clock they set themselves.
class AppClock
{
public:
    virtual ~AppClock() = default;
    // The current local date-time.
    virtual QDateTime now() const;
    // Local midnight of the calendar day that holds the given moment.
    QDateTime startOfDay(const QDateTime& moment) const;
    QDateTime today() const { return startOfDay(now()); }
};

// A clock that shows what it was set to; for tests and reproducible runs.
class FixedClock : public AppClock
{
public:
    explicit FixedClock(QDateTime moment) : m_moment(std::move(moment)) {}
    QDateTime now() const override { return m_moment; }
    void set(const QDateTime& moment) { m_moment = moment; }
    void advanceSeconds(qint64 seconds) { m_moment = m_moment.addSecs(seconds); }

private:
    QDateTime m_moment;
};

} // namespace vildo
