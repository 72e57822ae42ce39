/*
 * Checks SessionViewModel over a repository fixture: start-up loading, PIN login and logout,
 * opening and closing a shift, and the login lock-out read from stored settings. Each test gets a
 * fresh view model from SetUp, and QSignalSpy counts changed signals to show which calls notify.
 * The fixture's settable clock drives the lock-out countdown, so no test waits in real time.
 */
#include "data/db/sqlite.h"
#include "domain/org/login_lockout.h"
#include "fixtures/repository_fixture.h"
#include "ui/view_models/session_view_model.h"

#include <QSignalSpy>

using namespace vildo;

namespace {

class SessionTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<SessionViewModel> session;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        // Built after the base SetUp so the repository exists; initialize() is not called here, so
        // a test that needs the loaded state calls it itself.
        session = std::make_unique<SessionViewModel>(*repo);
    }
};

} // namespace

TEST_F(SessionTest, LoadsThenLogsInAndOut)
{
    EXPECT_TRUE(session->loading());
    QSignalSpy spy(session.get(), &SessionViewModel::changed);
    session->initialize();
    EXPECT_FALSE(session->loading());

    // A wrong PIN changes nothing and tells nobody.
    spy.clear();
    EXPECT_THROW(session->login(QStringLiteral("0000")), UserError);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(session->employee().has_value());

    // This PIN is the fixture's seeded administrator, as the name check shows; a successful login
    // emits changed exactly once.
    session->login(QStringLiteral("2793"));
    EXPECT_EQ(session->employee()->name(), QStringLiteral("Администратор"));
    EXPECT_FALSE(session->shiftOpen());
    EXPECT_EQ(spy.count(), 1);

    session->logout();
    EXPECT_FALSE(session->employee().has_value());
    // Logout also clears the repository's audit actor, so later writes carry no logged-out
    // employee.
    EXPECT_FALSE(repo->auditActorId().has_value());
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(SessionTest, ShiftLeftOpenEarlierIsSeenAtLogin)
{
    const qint64 boris = addEmployee(QStringLiteral("Борис"), QStringLiteral("cashier"),
                                     QStringLiteral("sell"), QStringLiteral("1234"));
    // The shift row is written straight to the table and belongs to Boris, so the administrator's
    // login must not report it as open while Boris's must.
    db().run(QStringLiteral("INSERT INTO shifts (employee_id) VALUES (?)"), {boris});
    session->login(QStringLiteral("2793"));
    EXPECT_FALSE(session->shiftOpen());
    session->logout();
    session->login(QStringLiteral("1234"));
    EXPECT_EQ(session->employee()->id(), boris);
    EXPECT_TRUE(session->shiftOpen());
    ASSERT_TRUE(session->currentShiftReport().has_value());
    EXPECT_EQ(session->currentShiftReport()->expectedCash, Money());
}

TEST_F(SessionTest, OpensAndClosesTheShift)
{
    // With nobody logged in, closeShift throws while openShift silently does nothing, as the zero
    // row count confirms.
    EXPECT_EQ(userErrorOf([&] { session->closeShift({}, Money()); }),
              QStringLiteral("Нет текущего сотрудника"));
    session->openShift(); // nobody logged in: nothing happens
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM shifts")).toInt(), 0);

    session->login(QStringLiteral("2793"));
    session->openShift();
    EXPECT_TRUE(session->shiftOpen());
    // A failing close leaves the shift open.
    EXPECT_THROW(session->closeShift({}, Money::fromMinor(500)), UserError);
    EXPECT_TRUE(session->shiftOpen());
    const ShiftReport report = session->closeShift({}, Money());
    EXPECT_EQ(report.differenceMoney(), Money());
    EXPECT_FALSE(session->shiftOpen());
    EXPECT_FALSE(session->currentShiftReport().has_value());
}

TEST_F(SessionTest, LockOutIsReadAtStartAndAfterEveryFailureOnTheRepositorysClock)
{
    session->initialize();
    EXPECT_EQ(session->lockoutSecondsLeft(), 0);
    QSignalSpy spy(session.get(), &SessionViewModel::changed);
    for (int i = 0; i < LoginLockout::freeAttempts; ++i)
        EXPECT_THROW(session->login(QStringLiteral("0000")), UserError);
    EXPECT_EQ(spy.count(), 0) << "a failure still tells nobody";
    // After LoginLockout::freeAttempts failures the lock starts at its full firstLockSeconds;
    // expecting 20 after 10 more seconds means the test assumes a first lock of 30 seconds.
    EXPECT_EQ(session->lockoutSecondsLeft(), LoginLockout::firstLockSeconds);
    clock->advanceSeconds(10);
    EXPECT_EQ(session->lockoutSecondsLeft(), 20);

    // A program started during the lock-out knows of it before anyone types.
    SessionViewModel restarted(*repo);
    restarted.initialize();
    EXPECT_EQ(restarted.lockoutSecondsLeft(), 20);

    clock->advanceSeconds(20);
    EXPECT_EQ(session->lockoutSecondsLeft(), 0);
    session->login(QStringLiteral("2793"));
    EXPECT_EQ(session->lockoutSecondsLeft(), 0);
}

TEST_F(SessionTest, AnUnreadableLockOutMeansNoLockOut)
{
    // Each value goes under the attempts key by upsert, so every round replaces the last one, and
    // a fresh view model reads it in initialize(); none may produce a lock.
    for (const char* stored : {"", "завтра", "7", "2024-13-45T99:00:00Z"}) {
        db().run(QStringLiteral("INSERT INTO settings (key, value) VALUES ('login_failed_attempts', ?) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
                 {QString::fromUtf8(stored)});
        SessionViewModel fresh(*repo);
        fresh.initialize();
        EXPECT_EQ(fresh.lockoutSecondsLeft(), 0) << stored;
    }
}
