#pragma once
// Domain layer: the limit on guessing PINs.

#include <QDateTime>
#include <QList>
#include <QString>

namespace vildo {

// Limits PIN guessing over time, whoever types and whatever correct PINs come between. The wrong PINs
// of the last 24 hours count: from the fifth of them on, each one makes every PIN wait, 30 seconds after
// the fifth and twice as long after each further one, 15 minutes at most. A correct PIN clears nothing;
// a wrong one stops counting only when it is a day old. So nobody checks more than about a hundred PINs
// a day, at the till or anywhere else a typed PIN is compared with the employees' PINs.
//
// Kept as the moments of the recent failures, so that every copy of the program on the same file reads
// one count.
class LoginLockout
{
public:
    static constexpr int freeAttempts = 5;
    static constexpr qint64 firstLockSeconds = 30;
    static constexpr qint64 longestLockSeconds = 15 * 60;
    static constexpr qint64 windowSeconds = 24 * 60 * 60;

    LoginLockout() = default;

    // From stored text: failure moments as UTC ISO dates, comma-separated. Unreadable entries are left
    // out; moments after `now` count as `now`, so a clock set back locks for 15 minutes at most.
    static LoginLockout fromStored(const QString& stored, const QDateTime& now);
    QString toStored() const;

    // The failures within a day of the last one.
    int failures() const { return int(m_failures.size()); }
    // When PINs are taken again after the last failure; invalid when they never stopped.
    QDateTime lockedUntil() const;
    // Whole seconds until PINs are taken again; 0 when they are taken now.
    qint64 secondsLeft(const QDateTime& now) const { return secondsLeft(lockedUntil(), now); }
    static qint64 secondsLeft(const QDateTime& lockedUntil, const QDateTime& now);
    void registerFailure(const QDateTime& now);

    // "Слишком много неверных PIN — повторите через 30 с" and the like.
    static QString waitMessage(qint64 seconds);

private:
    // Past this many failures in a day the wait is the longest anyway, so older ones need not be kept.
    static constexpr int keptFailures = 16;

    QList<QDateTime> m_failures; // oldest first, in UTC
};

} // namespace vildo
