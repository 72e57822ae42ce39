/*
 * Keeps the moments of wrong PINs as an ascending UTC list and derives the current lock from it.
 * fromStored and toStored convert between the list and comma-separated ISO text. registerFailure
 * drops failures more than a day old before adding the new one. lockedUntil counts the failures in
 * the day before the last one and doubles the wait for each one past the free attempts.
 * secondsLeft and waitMessage turn that end time into what is shown. A caller reads the stored
 * text, registers a failure and stores the text again.
 */
#include "domain/org/login_lockout.h"

#include <algorithm>

namespace vildo {

LoginLockout LoginLockout::fromStored(const QString& stored, const QDateTime& now)
{
    const QDateTime latest = now.toUTC();
    LoginLockout lockout;
    for (const QString& part : stored.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QDateTime moment = QDateTime::fromString(part.trimmed(), Qt::ISODateWithMs);
        if (moment.isValid())
            lockout.m_failures.append(std::min(moment.toUTC(), latest));
    }
    // Stored text may arrive out of order, so it is sorted before trimming. The trimming removes
    // from the front and keeps the newest keptFailures moments.
    std::sort(lockout.m_failures.begin(), lockout.m_failures.end());
    if (lockout.m_failures.size() > keptFailures)
        lockout.m_failures.remove(0, lockout.m_failures.size() - keptFailures);
    return lockout;
}

QString LoginLockout::toStored() const
{
    QStringList parts;
    for (const QDateTime& moment : m_failures)
        parts.append(moment.toString(Qt::ISODateWithMs));
    return parts.join(QLatin1Char(','));
}

QDateTime LoginLockout::lockedUntil() const
{
    if (m_failures.isEmpty())
        return {};
    // Counted as at the last failure: the wait it started does not shrink as older ones expire.
    const QDateTime& last = m_failures.last();
    const QDateTime from = last.addSecs(-windowSeconds);
    const auto recent = std::count_if(m_failures.cbegin(), m_failures.cend(),
                                      [&](const QDateTime& moment) { return moment > from; });
    if (recent < freeAttempts)
        return {};
    // Capping at 10 keeps the shift small. Five recent failures give 30 s and six give 60 s. From
    // the tenth on, 30<<5 = 960 exceeds 900, so the wait is 15 minutes.
    const int doublings = int(std::min<qint64>(recent - freeAttempts, 10));
    return last.addSecs(std::min(firstLockSeconds << doublings, longestLockSeconds));
}

qint64 LoginLockout::secondsLeft(const QDateTime& lockedUntil, const QDateTime& now)
{
    // An invalid end, or one already reached, means no wait.
    if (!lockedUntil.isValid() || now >= lockedUntil)
        return 0;
    // Rounded up, so "0 seconds" is never shown while still locked.
    return (now.msecsTo(lockedUntil) + 999) / 1000;
}

void LoginLockout::registerFailure(const QDateTime& now)
{
    // With sixteen kept, 30<<11 = 61440 is at least 900. Dropping older failures therefore never
    // brings the wait below the longest.
    static_assert((firstLockSeconds << (keptFailures - freeAttempts)) >= longestLockSeconds,
                  "the failures kept must reach the longest wait");
    const QDateTime moment = now.toUTC();
    const QDateTime from = moment.addSecs(-windowSeconds);
    m_failures.removeIf([&](const QDateTime& earlier) { return earlier <= from; });
    m_failures.append(moment);
    if (m_failures.size() > keptFailures)
        m_failures.removeFirst();
}

// Below 60 seconds the wait is shown in seconds, otherwise in minutes rounded up: 61 gives 2 мин
// and 900 gives 15 мин.
QString LoginLockout::waitMessage(qint64 seconds)
{
    // A no-break space keeps the number and its unit on one line wherever the sentence wraps.
    const QString wait = seconds < 60 ? QStringLiteral("%1\u00A0с").arg(seconds)
                                      : QStringLiteral("%1\u00A0мин").arg((seconds + 59) / 60);
    return QStringLiteral("Слишком много неверных PIN — повторите через %1").arg(wait);
}

} // namespace vildo
