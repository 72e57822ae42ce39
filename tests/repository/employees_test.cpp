#include "core/pin_digest.h"
#include "data/db/sqlite.h"
#include "fixtures/repository_fixture.h"

using namespace vildo;

namespace {

const QString notPermitted = QStringLiteral("Недостаточно прав для этого действия");
const QString wrongPin = QStringLiteral("Неверный PIN");

QSet<QString> codes(std::initializer_list<const char*> list)
{
    QSet<QString> set;
    for (const char* code : list)
        set.insert(QString::fromLatin1(code));
    return set;
}

class EmployeesTest : public test::RepositoryTest
{
protected:
    QString loginError(const char* pin) { return userErrorOf([&] { repo->login(QString::fromLatin1(pin)); }); }
};

} // namespace

TEST_F(EmployeesTest, LoginSetsTheActorAndRefusesArchivedEmployees)
{
    const Employee admin = repo->login(QStringLiteral("2793"));
    EXPECT_EQ(admin.id(), administratorId);
    EXPECT_TRUE(admin.isAdmin());
    EXPECT_EQ(repo->auditService().actorName(), QStringLiteral("Администратор"));
    const auto row = db().select(QStringLiteral("SELECT employee_id, entity, entity_id FROM audit_log WHERE action = 'login'"));
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0].value(QStringLiteral("employee_id")).toLongLong(), administratorId);

    const qint64 gone = addEmployee(QStringLiteral("Глеб"), QStringLiteral("cashier"), QStringLiteral("sell"),
                                    QStringLiteral("5555"));
    db().run(QStringLiteral("UPDATE employees SET archived = 1 WHERE id = ?"), {gone});
    EXPECT_EQ(loginError("5555"), wrongPin);
}

TEST_F(EmployeesTest, SamePinForTwoPeopleLetsNeitherIn)
{
    addEmployee(QStringLiteral("Борис"), QStringLiteral("cashier"), QStringLiteral("sell"), QStringLiteral("4444"));
    addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"), QStringLiteral("sell"), QStringLiteral("4444"));
    EXPECT_EQ(loginError("4444"),
              QStringLiteral("Этот PIN совпадает у нескольких сотрудников — обратитесь к администратору"));
    EXPECT_FALSE(repo->auditService().actorId().has_value());
    EXPECT_EQ(auditCount(QStringLiteral("login")), 0);
}

TEST_F(EmployeesTest, WrongPinsLockTheLoginForAGrowingTime)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(loginError("0000"), wrongPin);
    // A correct PIN before the fifth mistake clears the count.
    repo->login(QStringLiteral("2793"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(loginError("0000"), wrongPin);
    // Locked: even the right PIN waits.
    EXPECT_EQ(loginError("2793"), QStringLiteral("Слишком много неверных PIN — повторите через 30\u00A0с"));
    clock->advanceSeconds(31);
    EXPECT_EQ(loginError("0000"), wrongPin);
    EXPECT_EQ(loginError("2793"), QStringLiteral("Слишком много неверных PIN — повторите через 1\u00A0мин"));

    // A restart does not forget it.
    VildoRepository restarted(*database, clock);
    EXPECT_EQ(userErrorOf([&] { restarted.login(QStringLiteral("2793")); }),
              QStringLiteral("Слишком много неверных PIN — повторите через 1\u00A0мин"));

    clock->advanceSeconds(61);
    EXPECT_NO_THROW(restarted.login(QStringLiteral("2793")));
    EXPECT_EQ(userErrorOf([&] { restarted.login(QStringLiteral("0000")); }), wrongPin);
    EXPECT_EQ(userErrorOf([&] { restarted.login(QStringLiteral("2793")); }), QString());
    // The lock-out counter is bookkeeping, not an audited change.
    EXPECT_EQ(auditCount(QStringLiteral("settings.changed")), 0);
}

TEST(LoginLockoutTest, LongestWaitIsFifteenMinutes)
{
    LoginLockout lockout;
    const QDateTime now(QDate(2024, 5, 1), QTime(12, 0));
    for (int i = 0; i < 40; ++i)
        lockout.registerFailure(now);
    EXPECT_EQ(lockout.secondsLeft(now), 15 * 60);
    EXPECT_EQ(LoginLockout::waitMessage(15 * 60), QStringLiteral("Слишком много неверных PIN — повторите через 15\u00A0мин"));
}

TEST_F(EmployeesTest, SavingValidatesAndKeepsThePinWhenLeftEmpty)
{
    actAs(administratorId);
    struct Case
    {
        std::optional<qint64> id;
        const char* name;
        const char* pin;
        const char* message;
    };
    const qint64 boris = addEmployee(QStringLiteral("Борис"), QStringLiteral("cashier"), QStringLiteral("sell"),
                                     QStringLiteral("1234"));
    const Case cases[] = {
        {std::nullopt, "  ", "1111", "Введите имя"},
        {std::nullopt, "Вера", "", "PIN должен содержать 4–6 цифр"},
        {std::nullopt, "Вера", "123", "PIN должен содержать 4–6 цифр"},
        {boris, "Борис", "12a4", "PIN должен содержать 4–6 цифр"},
        {std::nullopt, "Вера", "1234", "Такой PIN уже занят"},
        {999, "Никто", "", "Сотрудник не найден"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(userErrorOf([&] {
                      repo->saveEmployee(c.id, QString::fromUtf8(c.name), codes({"sell"}), QString::fromLatin1(c.pin),
                                         EmployeeRole::cashier);
                  }),
                  QString::fromUtf8(c.message))
            << c.name << " " << c.pin;
    }

    repo->saveEmployee(boris, QStringLiteral("Борис Петров"), codes({"sell"}), QString(), EmployeeRole::cashier);
    EXPECT_EQ(repo->login(QStringLiteral("1234")).name(), QStringLiteral("Борис Петров"));
    // His own PIN is not "taken" when he keeps it.
    actAs(administratorId);
    EXPECT_NO_THROW(repo->saveEmployee(boris, QStringLiteral("Борис"), codes({"sell"}), QStringLiteral("1234"),
                                       EmployeeRole::cashier));
    // An archived employee's PIN is free again.
    db().run(QStringLiteral("UPDATE employees SET archived = 1 WHERE id = ?"), {boris});
    EXPECT_NO_THROW(repo->saveEmployee(std::nullopt, QStringLiteral("Вера"), codes({"sell"}), QStringLiteral("1234"),
                                       EmployeeRole::cashier));
}

TEST_F(EmployeesTest, AuditRowsFollowWhatChanged)
{
    actAs(administratorId);
    const Employee vera = repo->saveEmployee(std::nullopt, QStringLiteral("Вера"), codes({"sell", "cash"}),
                                             QStringLiteral("4321"), EmployeeRole::cashier);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT permissions FROM employees WHERE id = ?"), {vera.id()}).toString(),
              QStringLiteral("cash,sell"));
    const int afterCreate = auditCount();
    repo->saveEmployee(vera.id(), QStringLiteral("Вера Н."), codes({"sell", "cash"}), {}, EmployeeRole::cashier);
    EXPECT_EQ(auditCount(), afterCreate + 1);
    repo->saveEmployee(vera.id(), QStringLiteral("Вера Н."), codes({"sell"}), {}, EmployeeRole::cashier);
    EXPECT_EQ(auditCount(), afterCreate + 3);
    const auto rows = db().select(QStringLiteral("SELECT old_value, new_value, reason FROM audit_log "
                                                 "WHERE action = 'employee.permissions'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("old_value")).toString(), QStringLiteral("cash,sell"));
    EXPECT_EQ(rows[0].value(QStringLiteral("new_value")).toString(), QStringLiteral("sell"));
    EXPECT_EQ(rows[0].value(QStringLiteral("reason")).toString(), QStringLiteral("Вера Н."));

    // An administrator holds every code, whatever was ticked.
    const Employee admin = repo->saveEmployee(vera.id(), QStringLiteral("Вера Н."), codes({"sell"}), {},
                                              EmployeeRole::administrator);
    EXPECT_EQ(admin.permissions().size(), EmployeePermissions::codes().size());
    EXPECT_EQ(EmployeePermissions::codes().size(), 17);
}

TEST_F(EmployeesTest, TheLastAdministratorStays)
{
    actAs(administratorId);
    const QString last = QStringLiteral("Нельзя удалить или понизить последнего администратора");
    EXPECT_EQ(userErrorOf([&] {
                  repo->saveEmployee(administratorId, QStringLiteral("Администратор"), {}, {}, EmployeeRole::cashier);
              }),
              last);
    EXPECT_EQ(userErrorOf([&] { repo->archiveEmployee(administratorId); }), last);

    const qint64 second = addEmployee(QStringLiteral("Анна"), QStringLiteral("admin"), QStringLiteral("sell"));
    repo->saveEmployee(second, QStringLiteral("Анна"), codes({"sell"}), {}, EmployeeRole::cashier);
    EXPECT_EQ(repo->listEmployees().first().id(), administratorId);
}

TEST_F(EmployeesTest, ArchivingNeedsAClosedShift)
{
    const qint64 boris = addEmployee(QStringLiteral("Борис"));
    db().run(QStringLiteral("INSERT INTO shifts (employee_id) VALUES (?)"), {boris});
    actAs(administratorId);
    EXPECT_EQ(userErrorOf([&] { repo->archiveEmployee(boris); }), QStringLiteral("Сначала закройте смену сотрудника"));
    db().run(QStringLiteral("UPDATE shifts SET closed_at = datetime('now')"));
    repo->archiveEmployee(boris);
    EXPECT_EQ(repo->listEmployees().size(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT old_value || ' / ' || new_value FROM audit_log "
                                         "WHERE action = 'employee.changed'"))
                  .toString(),
              QStringLiteral("Борис / в архиве"));
}

TEST_F(EmployeesTest, OnlyAnAdministratorMakesOrTouchesAdministrators)
{
    const qint64 manager = addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"),
                                       QStringLiteral("sell,manage_employees"));
    const qint64 plain = addEmployee(QStringLiteral("Борис"));
    const int before = auditCount();

    actAs(plain);
    EXPECT_EQ(userErrorOf([&] {
                  repo->saveEmployee(std::nullopt, QStringLiteral("Новый"), codes({"sell"}), QStringLiteral("7777"),
                                     EmployeeRole::cashier);
              }),
              notPermitted);

    actAs(manager);
    const auto attempts = {
        std::function<void()>([&] {
            repo->saveEmployee(std::nullopt, QStringLiteral("Друг"), {}, QStringLiteral("7777"), EmployeeRole::administrator);
        }),
        std::function<void()>([&] {
            repo->saveEmployee(manager, QStringLiteral("Вера"), {}, {}, EmployeeRole::administrator);
        }),
        std::function<void()>([&] {
            repo->saveEmployee(manager, QStringLiteral("Вера"), codes({"sell", "manage_employees", "manage_settings"}),
                               {}, EmployeeRole::cashier);
        }),
        std::function<void()>([&] {
            repo->saveEmployee(administratorId, QStringLiteral("Админ"), {}, QStringLiteral("7777"),
                               EmployeeRole::administrator);
        }),
        std::function<void()>([&] { repo->archiveEmployee(administratorId); }),
    };
    for (const auto& attempt : attempts)
        EXPECT_EQ(userErrorOf(attempt), notPermitted);
    EXPECT_EQ(auditCount(), before);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM employees WHERE role = 'admin'")).toInt(), 1);

    // He may still manage cashiers, and rename himself.
    EXPECT_NO_THROW(repo->saveEmployee(plain, QStringLiteral("Борис П."), codes({"sell", "returns"}), {},
                                       EmployeeRole::cashier));
    EXPECT_NO_THROW(repo->saveEmployee(manager, QStringLiteral("Вера Н."), codes({"sell", "manage_employees"}), {},
                                       EmployeeRole::cashier));
}

TEST_F(EmployeesTest, StoreRestrictions)
{
    const qint64 boris = addEmployee(QStringLiteral("Борис"));
    EXPECT_TRUE(repo->employeeCanWorkAt(boris, 1));
    actAs(administratorId);
    const Store second = repo->saveStore(std::nullopt, QStringLiteral("Вторая"), {});
    const Store third = repo->saveStore(std::nullopt, QStringLiteral("Третья"), {});
    db().run(QStringLiteral("INSERT INTO employee_stores (employee_id, store_id) VALUES (?, ?), (?, ?)"),
             {boris, second.id(), boris, third.id()});
    EXPECT_EQ(repo->employeeStores(boris), (QSet<qint64>{second.id(), third.id()}));
    EXPECT_FALSE(repo->employeeCanWorkAt(boris, 1));
    EXPECT_TRUE(repo->employeeCanWorkAt(boris, third.id()));
}
