/*
 * Tests LoginLockout, which keeps the times of wrong PINs within a one-day window, makes the user
 * wait once enough pile up, and stores them as text that it reads back leniently.
 */
#include "domain/org/login_lockout.h"

#include <gtest/gtest.h>

namespace vildo {
namespace {

const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

TEST(LoginLockout, TheWaitDoublesFromTheFifthWrongPinUpToAQuarterOfAnHour)
{
    struct Case
    {
        int failures;
        qint64 wait;
    };
    // Five failures start a 30-second wait and each further one doubles it, so nine give 30 × 2⁴ =
    // 480; ten would give 960, which is capped at 900, as are forty.
    for (const Case& c : {Case{4, 0}, Case{5, 30}, Case{6, 60}, Case{9, 480}, Case{10, 900}, Case{40, 900}}) {
        LoginLockout lockout;
        // All failures land at noon, so the wait measured at noon is the full wait.
        for (int i = 0; i < c.failures; ++i)
            lockout.registerFailure(noon);
        EXPECT_EQ(lockout.secondsLeft(noon), c.wait) << c.failures;
    }
    // 900 seconds prints as 15 мин and 1 second as 1 с, with a non-breaking space before the unit.
    EXPECT_EQ(LoginLockout::waitMessage(15 * 60),
              QStringLiteral("Слишком много неверных PIN — повторите через 15\u00A0мин"));
    EXPECT_EQ(LoginLockout::waitMessage(1), QStringLiteral("Слишком много неверных PIN — повторите через 1\u00A0с"));
}

TEST(LoginLockout, AWrongPinCountsForADay)
{
    LoginLockout lockout;
    for (int i = 0; i < 4; ++i)
        lockout.registerFailure(noon.addSecs(i));
    // A day less a second later, the four still count.
    lockout.registerFailure(noon.addSecs(LoginLockout::windowSeconds - 1));
    EXPECT_EQ(lockout.failures(), 5);
    EXPECT_EQ(lockout.secondsLeft(noon.addSecs(LoginLockout::windowSeconds - 1)), 30);
    // A minute after they are a day old, the first four have gone: two are left and nothing waits.
    lockout.registerFailure(noon.addSecs(LoginLockout::windowSeconds + 60));
    // The two are the failure a second short of a day and the one just registered.
    EXPECT_EQ(lockout.failures(), 2);
    EXPECT_EQ(lockout.secondsLeft(noon.addSecs(LoginLockout::windowSeconds + 60)), 0);
}

TEST(LoginLockout, StoredFailuresAreReadBackAndBadOnesLeftOut)
{
    LoginLockout lockout;
    for (int i = 0; i < 6; ++i)
        lockout.registerFailure(noon.addSecs(i));
    const LoginLockout read = LoginLockout::fromStored(lockout.toStored(), noon.addSecs(10));
    EXPECT_EQ(read.failures(), 6);
    // The lock ends at the last failure, noon + 5 s, plus the 60-second wait that six failures
    // give.
    EXPECT_EQ(read.lockedUntil(), noon.addSecs(5 + 60));

    struct Case
    {
        const char* what;
        QString stored;
        qint64 wait;
    };
    const QString future = QStringLiteral("2099-01-01T00:00:00.000Z");
    const Case cases[] = {
        {"nothing", QString(), 0},
        {"a count an older version kept", QStringLiteral("7"), 0},
        {"words and a bad date", QStringLiteral("завтра,2024-13-45T99:00:00Z,,"), 0},
        // A clock set back does not lock for years: the future counts as now.
        {"five in the future", QStringList(5, future).join(QLatin1Char(',')), 30},
        {"forty in the future", QStringList(40, future).join(QLatin1Char(',')), 15 * 60},
    };
    // Each unreadable entry is dropped and a bare count is not taken as failures.
    for (const Case& c : cases)
        EXPECT_EQ(LoginLockout::fromStored(c.stored, noon).secondsLeft(noon), c.wait) << c.what;
}

} // namespace
} // namespace vildo
