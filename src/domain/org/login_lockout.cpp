#include "domain/org/login_lockout.h"

#include <algorithm>

namespace vildo {

LoginLockout::LoginLockout(int failures, QDateTime lockedUntil)
    : m_failures(std::max(0, failures)), m_lockedUntil(std::move(lockedUntil))
{
}

qint64 LoginLockout::secondsLeft(const QDateTime& now) const
{
    if (!m_lockedUntil.isValid() || now >= m_lockedUntil)
        return 0;
    // Rounded up, so "0 seconds" is never shown while still locked.
    return (now.msecsTo(m_lockedUntil) + 999) / 1000;
}

void LoginLockout::registerFailure(const QDateTime& now)
{
    ++m_failures;
    if (m_failures < freeAttempts)
        return;
    const int doublings = std::min(m_failures - freeAttempts, 10);
    const qint64 seconds = std::min(firstLockSeconds << doublings, longestLockSeconds);
    m_lockedUntil = now.addSecs(seconds);
}

void LoginLockout::reset()
{
    m_failures = 0;
    m_lockedUntil = QDateTime();
}

QString LoginLockout::waitMessage(qint64 seconds)
{
    // A no-break space keeps the number and its unit on one line wherever the sentence wraps.
    const QString wait = seconds < 60 ? QStringLiteral("%1\u00A0с").arg(seconds)
                                      : QStringLiteral("%1\u00A0мин").arg((seconds + 59) / 60);
    return QStringLiteral("Слишком много неверных PIN — повторите через %1").arg(wait);
}

} // namespace vildo
