#pragma once

#include <QDateTime>
#include <QString>

namespace vildo {

// Slows down PIN guessing: after five wrong PINs in a row every PIN is refused for 30 seconds,
// twice as long after each further wrong PIN, up to 15 minutes. A correct PIN clears it.
class LoginLockout
{
public:
    static constexpr int freeAttempts = 5;
    static constexpr qint64 firstLockSeconds = 30;
    static constexpr qint64 longestLockSeconds = 15 * 60;

    LoginLockout() = default;
    LoginLockout(int failures, QDateTime lockedUntil);

    int failures() const { return m_failures; }
    const QDateTime& lockedUntil() const { return m_lockedUntil; }

    // Whole seconds until PINs are taken again; 0 when they are taken now.
    qint64 secondsLeft(const QDateTime& now) const;
    void registerFailure(const QDateTime& now);
    void reset();

    // "Слишком много неверных PIN — повторите через 30 с" and the like.
    static QString waitMessage(qint64 seconds);

private:
    int m_failures = 0;
    QDateTime m_lockedUntil;
};

} // namespace vildo
