/*
 * Tests the repository's employee handling against the fixture's database: PIN login and its
 * lock-out, PIN changes, validation, audit rows, administrator rules, archiving and store limits.
 * Each test seeds employees through addEmployee or plain SQL, picks the acting employee with actAs
 * or a login, and compares the user-facing text that userErrorOf returns; the tests treat an empty
 * string as a call that went through. The lock-out count is shared between logins and PIN changes,
 * and between repository objects on the same file. The fixture's clock is moved forward to let
 * locks run out.
 */
#include "core/pin_digest.h"
#include "data/db/sqlite.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"

#include <QRegularExpression>

#include <algorithm>

using namespace vildo;

namespace {

using vildo::test::notPermitted;
// The single answer for a PIN that lets nobody in, whether it matches no one or only an archived
// employee; once a lock is on, the wait message replaces it.
const QString wrongPin = QStringLiteral("Неверный PIN");

class EmployeesTest : public test::RepositoryTest
{
protected:
    // Runs a login with a Latin-1 PIN and returns the error text, so refusals and successes can be
    // compared as strings.
    QString loginError(const char* pin) { return userErrorOf([&] { repo->login(QString::fromLatin1(pin)); }); }
};

} // namespace

TEST_F(EmployeesTest, LoginSetsTheActorAndRefusesArchivedEmployees)
{
    // Logging in with the administrator's PIN also makes him the audit actor, checked by
    // auditActorName below.
    const Employee admin = repo->login(QStringLiteral("2793"));
    EXPECT_EQ(admin.id(), administratorId);
    EXPECT_TRUE(admin.isAdmin());
    EXPECT_EQ(repo->auditActorName(), QStringLiteral("Администратор"));
    // The test expects exactly one login row, and it must name the administrator.
    const auto row = db().select(QStringLiteral("SELECT employee_id, entity, entity_id FROM audit_log WHERE action = 'login'"));
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0].value(QStringLiteral("employee_id")).toLongLong(), administratorId);

    const qint64 gone = addEmployee(QStringLiteral("Глеб"), QStringLiteral("cashier"), QStringLiteral("sell"),
                                    QStringLiteral("5555"));
    // The flag is set directly in the table, so only the login's handling of archived rows is
    // under test.
    db().run(QStringLiteral("UPDATE employees SET archived = 1 WHERE id = ?"), {gone});
    // An archived employee gets the same text as an unknown PIN, so the answer does not show that
    // the PIN was ever in use.
    EXPECT_EQ(loginError("5555"), wrongPin);
}

TEST_F(EmployeesTest, SamePinForTwoPeopleLetsNeitherIn)
{
    // Two active employees share 4444, and the login must treat that as ambiguous instead of
    // picking either one.
    addEmployee(QStringLiteral("Борис"), QStringLiteral("cashier"), QStringLiteral("sell"), QStringLiteral("4444"));
    addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"), QStringLiteral("sell"), QStringLiteral("4444"));
    EXPECT_EQ(loginError("4444"),
              QStringLiteral("Этот PIN совпадает у нескольких сотрудников — обратитесь к администратору"));
    // The refused login leaves no actor and writes no login audit row.
    EXPECT_FALSE(repo->auditActorId().has_value());
    EXPECT_EQ(auditCount(QStringLiteral("login")), 0);
}

TEST_F(EmployeesTest, WrongPinsLockTheLoginWhateverCorrectPinsComeBetween)
{
    const QString waitHalfMinute = QStringLiteral("Слишком много неверных PIN — повторите через 30\u00A0с");
    // Four wrong PINs stay under the limit, and the correct login that follows does not reset the
    // count.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(loginError("0000"), wrongPin);
    // A correct PIN clears nothing: the fifth mistake still locks.
    repo->login(QStringLiteral("2793"));
    EXPECT_EQ(loginError("0000"), wrongPin);
    // Locked: even the right PIN waits, and no PIN is checked meanwhile.
    EXPECT_EQ(loginError("2793"), waitHalfMinute);
    EXPECT_EQ(loginError("0000"), waitHalfMinute);
    // The first lock lasts 30 s; once the clock passes it, the correct PIN gets in again, which
    // shows as an empty answer.
    clock->advanceSeconds(30);
    EXPECT_EQ(loginError("2793"), QString());
    // The sixth mistake is still answered as a wrong PIN, then it doubles the wait: each mistake
    // past the limit makes the next lock longer, from 30 s to 1 min to 2 min.
    EXPECT_EQ(loginError("0000"), wrongPin);
    EXPECT_EQ(loginError("2793"), QStringLiteral("Слишком много неверных PIN — повторите через 1\u00A0мин"));

    // Another repository on the same file reads the same count: nothing is kept per copy.
    VildoRepository otherRepo(*database, clock);
    EXPECT_EQ(userErrorOf([&] { otherRepo.login(QStringLiteral("2793")); }),
              QStringLiteral("Слишком много неверных PIN — повторите через 1\u00A0мин"));
    // After that minute, the seventh mistake, made through the other repository, sets a two-minute
    // lock that this repository also sees.
    clock->advanceSeconds(60);
    EXPECT_EQ(userErrorOf([&] { otherRepo.login(QStringLiteral("0000")); }), wrongPin);
    EXPECT_EQ(loginError("2793"), QStringLiteral("Слишком много неверных PIN — повторите через 2\u00A0мин"));

    // The mistakes stop counting a day after they were made.
    clock->advanceSeconds(LoginLockout::windowSeconds);
    // A full window later, freeAttempts - 1 new mistakes still leave room for the correct PIN,
    // because the older mistakes no longer count.
    for (int i = 0; i < LoginLockout::freeAttempts - 1; ++i)
        EXPECT_EQ(loginError("0000"), wrongPin);
    EXPECT_EQ(loginError("2793"), QString());
    // The count is the login's own bookkeeping, not an audited change.
    EXPECT_EQ(auditCount(QStringLiteral("settings.changed")), 0);
}

TEST_F(EmployeesTest, APinTypedInAChangeCostsATryWhateverTheAnswer)
{
    const qint64 vera = addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"),
                                    QStringLiteral("sell,manage_employees"));
    const qint64 boris = addEmployee(QStringLiteral("Борис"), QStringLiteral("cashier"), QStringLiteral("sell"),
                                     QStringLiteral("4444"));
    // PIN changes count against the same lock-out as logins, so the steps below mix the two.
    actAs(vera);
    // Saves the employee again with the same name, rights and role, so only the PIN changes and
    // the text returned is the refusal, if there is one.
    const auto change = [&](qint64 id, const QString& pin) {
        return userErrorOf([&] {
            repo->saveEmployee(id, id == vera ? QStringLiteral("Вера") : QStringLiteral("Борис"),
                               id == vera ? PermissionSet{Permission::sell, Permission::manageEmployees}
                                          : PermissionSet{Permission::sell},
                               pin, EmployeeRole::cashier);
        });
    };
    // The answer no longer names an owner, and a free PIN is paid for like a taken one.
    EXPECT_EQ(change(vera, QStringLiteral("4444")),
              QStringLiteral("Этот PIN выбрать нельзя — введите другой или нажмите «Предложить»"));
    EXPECT_EQ(change(vera, QStringLiteral("5001")), QString());
    EXPECT_EQ(change(boris, QStringLiteral("5002")), QString());
    EXPECT_EQ(loginError("0000"), wrongPin);
    EXPECT_EQ(change(vera, QStringLiteral("5003")), QString());
    const QString locked = QStringLiteral("Слишком много неверных PIN — повторите через 30\u00A0с");
    // The five tries before this one used up the free attempts: 4444 (refused), 5001, Boris's
    // 5002, the login with 0000, and 5003. This sixth try is refused with the first 30 s lock
    // before any PIN is checked.
    EXPECT_EQ(change(vera, QStringLiteral("4444")), locked);
    // The lock also covers logins, so even 5003, which is now Vera's own PIN, has to wait.
    EXPECT_EQ(loginError("5003"), locked);
    // Refused before anything was written: Boris keeps the PIN he was given.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE action = 'employee.changed'")).toInt(),
              3);

    // Saving without a PIN, or with a proposed one, is not a try.
    EXPECT_EQ(change(boris, QString()), QString());
    // Twice the free attempts' worth of saves go through while the 30 s lock set above is still
    // running, which shows that neither an empty PIN nor a fresh proposal counts as a try.
    for (int i = 0; i < 2 * LoginLockout::freeAttempts; ++i) {
        const QString proposed = repo->proposePin();
        // A proposal is six digits with no leading zero, so it can never match the four-digit PINs
        // seeded in these tests.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-9][0-9]{5}$")).match(proposed).hasMatch()) << proposed.toStdString();
        EXPECT_EQ(change(i % 2 ? vera : boris, proposed), QString()) << i;
    }
    // A proposal is good once, and only to whoever may manage employees.
    const QString proposed = repo->proposePin();
    // The first use of a proposal is free; the second use counts as a typed PIN and runs into the
    // lock that is still running.
    EXPECT_EQ(change(boris, proposed), QString());
    EXPECT_EQ(change(boris, proposed), locked);
    clock->advanceSeconds(30);
    actAs(boris);
    // Boris does not have manage_employees, so he may not even ask for a proposal.
    EXPECT_EQ(userErrorOf([&] { repo->proposePin(); }), notPermitted);

    // An administrator may set anyone's PIN and holds the backups anyway: his changes are not counted.
    clock->advanceSeconds(30);
    actAs(administratorId);
    // Twice the free attempts' worth of distinct PINs, from 6100 upward, would lock out anyone
    // whose changes were counted; every one of the administrator's saves goes through.
    for (int i = 0; i < 2 * LoginLockout::freeAttempts; ++i)
        EXPECT_EQ(userErrorOf([&] {
                      repo->saveEmployee(boris, QStringLiteral("Борис"), PermissionSet{Permission::sell},
                                         QString::number(6100 + i), EmployeeRole::cashier);
                  }),
                  QString());
}

// Vera, who may manage employees, looks for other people's PINs: guesses go in turn through the login and
// through changes of her own PIN, with her own PIN typed after every four, and a PIN she may try is taken at
// once. However she mixes them, no more PINs are checked than the lock-out lets through.
TEST_F(EmployeesTest, TenThousandInterleavedTriesCheckNoMorePinsThanTheLockOutAllows)
{
    const qint64 vera = addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"),
                                    QStringLiteral("sell,manage_employees"), QStringLiteral("9000"));
    addEmployee(QStringLiteral("Борис"), QStringLiteral("cashier"), QStringLiteral("sell"), QStringLiteral("0750"));
    // The administrator's PIN is written as its digest, the form the pin column holds here, so the
    // login can match it.
    db().run(QStringLiteral("UPDATE employees SET pin = ? WHERE id = ?"),
             {pin_digest::digest(QStringLiteral("1500")), administratorId});
    QString ownPin = QStringLiteral("9000");
    // She starts logged in, so the changes below are made as herself.
    repo->login(ownPin);

    const QString waitPrefix = QStringLiteral("Слишком много неверных PIN");
    int guess = 0;
    QList<QDateTime> checked; // when a guess got an answer
    QStringList found;
    int ownLogins = 0;
    // Each attempt moves the clock 30 s, so 10 000 attempts cover 300 000 s. Every fifth attempt
    // is her own login; of the others, even attempts guess through a login and odd ones through a
    // change of her own PIN.
    for (int attempt = 0; attempt < 10'000; ++attempt) {
        clock->advanceSeconds(30);
        if (attempt % 5 == 4) {
            const QString error = userErrorOf([&] { repo->login(ownPin); });
            if (error.isEmpty())
                ++ownLogins;
            else
                EXPECT_TRUE(error.startsWith(waitPrefix)) << error.toStdString();
            continue;
        }
        // The guess counter picks the PIN, not the attempt, padded to four digits: guess 7 becomes
        // 0007.
        const QString pin = QStringLiteral("%1").arg(guess, 4, 10, QLatin1Char('0'));
        QString error;
        if (attempt % 2 == 0) {
            try {
                // Getting in as anyone other than Vera means the guess matched another employee's
                // PIN.
                if (repo->login(pin).id() != vera)
                    found << pin;
            } catch (const UserError& e) {
                error = e.message();
            }
            // Whoever she got in as, she carries on as herself.
            if (repo->auditActorId() != vera)
                repo->login(ownPin);
        } else {
            error = userErrorOf([&] {
                repo->saveEmployee(vera, QStringLiteral("Вера"),
                                   PermissionSet{Permission::sell, Permission::manageEmployees}, pin,
                                   EmployeeRole::cashier);
            });
            // An accepted change makes the guess her new PIN, which her own logins then use; the
            // "cannot choose" refusal means someone else holds that PIN.
            if (error.isEmpty())
                ownPin = pin;
            else if (error.startsWith(QStringLiteral("Этот PIN выбрать нельзя")))
                found << pin;
        }
        // A lock answer checked nothing, so the same guess is tried again later and no check time
        // is recorded.
        if (error.startsWith(waitPrefix))
            continue;
        // Any other answer must be success, the wrong-PIN text, or a PIN already recorded as
        // found; the moment of that answer is then logged as a check.
        EXPECT_TRUE(error.isEmpty() || error == wrongPin || found.contains(pin)) << error.toStdString();
        checked << clock->now();
        ++guess;
    }

    // Five at once, five more over the growing waits, then one per quarter of an hour: 106 in any day.
    const qint64 day = LoginLockout::windowSeconds;
    const int mostInADay = LoginLockout::freeAttempts + 5 + int(day / LoginLockout::longestLockSeconds);
    qsizetype first = 0;
    int busiestDay = 0;
    // A two-pointer scan: for each check, first moves past every earlier check made a full window
    // or more before it, so last - first + 1 counts the checks in the window ending there. For
    // example, checks at 0 s, 200 s and 86 500 s give counts of 1, 2 and then 2, once the 0 s
    // check drops out.
    for (qsizetype last = 0; last < checked.size(); ++last) {
        while (checked[first].secsTo(checked[last]) >= day)
            ++first;
        busiestDay = std::max(busiestDay, int(last - first + 1));
    }
    EXPECT_LE(busiestDay, mostInADay);
    EXPECT_GE(busiestDay, 90) << "the limit must not stop her much sooner either";
    // Three and a half days at that pace reach neither Boris's PIN (the 751st) nor the administrator's.
    EXPECT_LT(guess, 750);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(ownLogins, 0) << "her own PIN still lets her in between";
}

TEST_F(EmployeesTest, SavingValidatesAndKeepsThePinWhenLeftEmpty)
{
    actAs(administratorId);
    // Each case is one save that must be refused with the given text; an empty id means a new
    // employee.
    struct Case
    {
        std::optional<qint64> id;
        const char* name;
        const char* pin;
        const char* message;
    };
    const qint64 boris = addEmployee(QStringLiteral("Борис"), QStringLiteral("cashier"), QStringLiteral("sell"),
                                     QStringLiteral("1234"));
    // The cases cover a blank name, a new employee with no PIN, a PIN that is too short, a
    // non-digit PIN on an edit, Boris's 1234, and an id that does not exist.
    const Case cases[] = {
        {std::nullopt, "  ", "1111", "Введите имя"},
        {std::nullopt, "Вера", "", "PIN должен содержать 4–6 цифр"},
        {std::nullopt, "Вера", "123", "PIN должен содержать 4–6 цифр"},
        {boris, "Борис", "12a4", "PIN должен содержать 4–6 цифр"},
        {std::nullopt, "Вера", "1234", "Этот PIN выбрать нельзя — введите другой или нажмите «Предложить»"},
        {999, "Никто", "", "Сотрудник не найден"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(userErrorOf([&] {
                      repo->saveEmployee(c.id, QString::fromUtf8(c.name), PermissionSet{Permission::sell},
                                         QString::fromLatin1(c.pin), EmployeeRole::cashier);
                  }),
                  QString::fromUtf8(c.message))
            << c.name << " " << c.pin;
    }

    // An empty PIN on an edit keeps Boris's 1234, which the login below proves.
    repo->saveEmployee(boris, QStringLiteral("Борис Петров"), PermissionSet{Permission::sell}, QString(),
                       EmployeeRole::cashier);
    EXPECT_EQ(repo->login(QStringLiteral("1234")).name(), QStringLiteral("Борис Петров"));
    // His own PIN is not "taken" when he keeps it.
    actAs(administratorId);
    EXPECT_NO_THROW(repo->saveEmployee(boris, QStringLiteral("Борис"), PermissionSet{Permission::sell},
                                       QStringLiteral("1234"), EmployeeRole::cashier));
    // An archived employee's PIN is free again.
    db().run(QStringLiteral("UPDATE employees SET archived = 1 WHERE id = ?"), {boris});
    // Vera may take 1234 now that the only employee holding it is archived.
    EXPECT_NO_THROW(repo->saveEmployee(std::nullopt, QStringLiteral("Вера"), PermissionSet{Permission::sell},
                                       QStringLiteral("1234"), EmployeeRole::cashier));
}

TEST_F(EmployeesTest, AuditRowsFollowWhatChanged)
{
    actAs(administratorId);
    const Employee vera = repo->saveEmployee(std::nullopt, QStringLiteral("Вера"),
                                             PermissionSet{Permission::sell, Permission::cash},
                                             QStringLiteral("4321"), EmployeeRole::cashier);
    // The rights were given as sell, cash and are stored as cash,sell.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT permissions FROM employees WHERE id = ?"), {vera.id()}).toString(),
              QStringLiteral("cash,sell"));
    const int afterCreate = auditCount();
    repo->saveEmployee(vera.id(), QStringLiteral("Вера Н."),
                       PermissionSet{Permission::sell, Permission::cash}, {}, EmployeeRole::cashier);
    // A rename on its own adds one audit row.
    EXPECT_EQ(auditCount(), afterCreate + 1);
    repo->saveEmployee(vera.id(), QStringLiteral("Вера Н."), PermissionSet{Permission::sell}, {},
                       EmployeeRole::cashier);
    // Dropping a right adds two rows, one of them employee.permissions, which holds the old and
    // new codes with the name as the reason.
    EXPECT_EQ(auditCount(), afterCreate + 3);
    const auto rows = db().select(QStringLiteral("SELECT old_value, new_value, reason FROM audit_log "
                                                 "WHERE action = 'employee.permissions'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("old_value")).toString(), QStringLiteral("cash,sell"));
    EXPECT_EQ(rows[0].value(QStringLiteral("new_value")).toString(), QStringLiteral("sell"));
    EXPECT_EQ(rows[0].value(QStringLiteral("reason")).toString(), QStringLiteral("Вера Н."));

    // An administrator holds every code, whatever was ticked.
    const Employee admin =
        repo->saveEmployee(vera.id(), QStringLiteral("Вера Н."), PermissionSet{Permission::sell}, {},
                           EmployeeRole::administrator);
    // The administrator role fills in all 17 permissions, although only sell was passed.
    EXPECT_EQ(admin.permissions().size(), allPermissions().size());
    EXPECT_EQ(allPermissions().size(), 17);
}

TEST_F(EmployeesTest, TheLastAdministratorStays)
{
    actAs(administratorId);
    const QString last = QStringLiteral("Нельзя удалить или понизить последнего администратора");
    // The only administrator can be neither demoted to cashier nor archived.
    EXPECT_EQ(userErrorOf([&] {
                  repo->saveEmployee(administratorId, QStringLiteral("Администратор"), {}, {}, EmployeeRole::cashier);
              }),
              last);
    EXPECT_EQ(userErrorOf([&] { repo->archiveEmployee(administratorId); }), last);

    const qint64 second = addEmployee(QStringLiteral("Анна"), QStringLiteral("admin"), QStringLiteral("sell"));
    // With the original administrator still in place, the second one, Anna, can be demoted.
    repo->saveEmployee(second, QStringLiteral("Анна"), PermissionSet{Permission::sell}, {},
                       EmployeeRole::cashier);
    // The original administrator is still listed first.
    EXPECT_EQ(repo->listEmployees().first().id(), administratorId);
}

TEST_F(EmployeesTest, ArchivingNeedsAClosedShift)
{
    const qint64 boris = addEmployee(QStringLiteral("Борис"));
    // The new shift has no closed_at value, and that holds the archiving back.
    db().run(QStringLiteral("INSERT INTO shifts (employee_id) VALUES (?)"), {boris});
    actAs(administratorId);
    EXPECT_EQ(userErrorOf([&] { repo->archiveEmployee(boris); }), QStringLiteral("Сначала закройте смену сотрудника"));
    db().run(QStringLiteral("UPDATE shifts SET closed_at = datetime('now')"));
    repo->archiveEmployee(boris);
    // Once Boris is archived, only the administrator remains in the list.
    EXPECT_EQ(repo->listEmployees().size(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT old_value || ' / ' || new_value FROM audit_log "
                                         "WHERE action = 'employee.changed'"))
                  .toString(),
              QStringLiteral("Борис / в архиве"));
}

TEST_F(EmployeesTest, OnlyAnAdministratorMakesOrTouchesAdministrators)
{
    const qint64 manager = addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"),
                                       QStringLiteral("sell,manage_employees,returns"));
    const qint64 plain = addEmployee(QStringLiteral("Борис"));
    const int before = auditCount();

    // Boris does not have manage_employees, so he cannot create anyone.
    actAs(plain);
    EXPECT_EQ(userErrorOf([&] {
                  repo->saveEmployee(std::nullopt, QStringLiteral("Новый"), PermissionSet{Permission::sell},
                                     QStringLiteral("7777"), EmployeeRole::cashier);
              }),
              notPermitted);

    actAs(manager);
    // Vera manages employees, yet each of these is refused: creating an administrator, promoting
    // herself, giving herself manageSettings, which she lacks, and editing or archiving the
    // administrator.
    const auto attempts = {
        std::function<void()>([&] {
            repo->saveEmployee(std::nullopt, QStringLiteral("Друг"), {}, QStringLiteral("7777"), EmployeeRole::administrator);
        }),
        std::function<void()>([&] {
            repo->saveEmployee(manager, QStringLiteral("Вера"), {}, {}, EmployeeRole::administrator);
        }),
        std::function<void()>([&] {
            repo->saveEmployee(
                manager, QStringLiteral("Вера"),
                PermissionSet{Permission::sell, Permission::manageEmployees, Permission::manageSettings}, {},
                EmployeeRole::cashier);
        }),
        std::function<void()>([&] {
            repo->saveEmployee(administratorId, QStringLiteral("Админ"), {}, QStringLiteral("7777"),
                               EmployeeRole::administrator);
        }),
        std::function<void()>([&] { repo->archiveEmployee(administratorId); }),
    };
    for (const auto& attempt : attempts)
        EXPECT_EQ(userErrorOf(attempt), notPermitted);
    // None of the refusals wrote an audit row, and there is still exactly one administrator.
    EXPECT_EQ(auditCount(), before);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM employees WHERE role = 'admin'")).toInt(), 1);

    // He may still manage cashiers, and rename himself.
    EXPECT_NO_THROW(repo->saveEmployee(plain, QStringLiteral("Борис П."),
                                       PermissionSet{Permission::sell, Permission::returns}, {},
                                       EmployeeRole::cashier));
    EXPECT_NO_THROW(repo->saveEmployee(manager, QStringLiteral("Вера Н."),
                                       PermissionSet{Permission::sell, Permission::manageEmployees,
                                                     Permission::returns},
                                       {}, EmployeeRole::cashier));
}

// A manager who is not an administrator gives only the rights he holds himself, and an edit does not leave
// in place one he lacks; an administrator gives every right.
TEST_F(EmployeesTest, NobodyButAnAdministratorGivesARightHeLacks)
{
    const qint64 manager = addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"),
                                       QStringLiteral("sell,manage_employees,returns,give_discount"));
    const qint64 senior = addEmployee(QStringLiteral("Борис"), QStringLiteral("cashier"),
                                      QStringLiteral("sell,returns,view_profit"));
    // Builds the expected refusal from the permission's title.
    const auto refusal = [](Permission permission) {
        return QStringLiteral("Право «%1» может выдать только тот, у кого оно есть")
            .arg(permissionEntry(permission).title);
    };
    const struct
    {
        const char* label;
        std::optional<qint64> id;
        PermissionSet permissions;
        QString refusal; // empty: saved
    } cases[] = {
        {"a right he lacks", std::nullopt, {Permission::sell, Permission::viewTaxes}, refusal(Permission::viewTaxes)},
        {"kept on an edit", senior, {Permission::sell, Permission::viewProfit}, refusal(Permission::viewProfit)},
        {"rights he holds", std::nullopt, {Permission::sell, Permission::returns, Permission::giveDiscount}, {}},
        {"the one he lacks taken away", senior, {Permission::sell, Permission::returns}, {}},
    };
    actAs(manager);
    for (const auto& c : cases) {
        const int before = auditCount();
        EXPECT_EQ(userErrorOf([&] {
                      // New employees get a fresh proposal, so no PIN try is counted; edits pass
                      // no PIN and keep the old one.
                      repo->saveEmployee(c.id, QStringLiteral("Новый"), c.permissions,
                                         c.id ? QString() : repo->proposePin(), EmployeeRole::cashier);
                  }),
                  c.refusal)
            << c.label;
        // A refused save writes nothing to the audit log.
        if (!c.refusal.isEmpty())
            EXPECT_EQ(auditCount(), before) << c.label;
    }
    actAs(administratorId);
    // The administrator may give viewTaxes, which Vera could not.
    EXPECT_NO_THROW(repo->saveEmployee(senior, QStringLiteral("Борис"),
                                       PermissionSet{Permission::sell, Permission::viewTaxes, Permission::viewProfit},
                                       {}, EmployeeRole::cashier));
}

TEST_F(EmployeesTest, StoreRestrictions)
{
    const qint64 boris = addEmployee(QStringLiteral("Борис"));
    // With no employee_stores rows, Boris may work at store 1.
    EXPECT_TRUE(repo->employeeCanWorkAt(boris, 1));
    actAs(administratorId);
    const Store second = repo->saveStore(std::nullopt, QStringLiteral("Вторая"), {});
    const Store third = repo->saveStore(std::nullopt, QStringLiteral("Третья"), {});
    db().run(QStringLiteral("INSERT INTO employee_stores (employee_id, store_id) VALUES (?, ?), (?, ?)"),
             {boris, second.id(), boris, third.id()});
    EXPECT_EQ(repo->employeeStores(boris), (QSet<qint64>{second.id(), third.id()}));
    // Once he is listed for certain stores, only those stores accept him, and store 1 is not among
    // them.
    EXPECT_FALSE(repo->employeeCanWorkAt(boris, 1));
    EXPECT_TRUE(repo->employeeCanWorkAt(boris, third.id()));
}
