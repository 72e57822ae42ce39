/*
 * Tests for AdministrationViewModel, run against a repository fixture that supplies a database, a
 * settable clock and helpers to add employees, switch the acting employee and count audit rows.
 * Each test acts as some employee, calls the view model, then checks the stored settings, the
 * audit log, the changed signal and what the repository reads back. This shows that refused calls
 * leave every piece of state untouched and that accepted ones reach the database. The areas
 * covered are role and permission rules, label and report-schedule validation, the first PIN
 * change, backup creation, verification and restore, background copying and audit paging.
 */
#include "core/period.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/stored_settings.h"
#include "fixtures/test_values.h"
#include "ui/view_models/administration_view_model.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace vildo;

namespace {

using vildo::test::notPermitted;

// Builds a fresh view model over the fixture's repository for each test, with the administrator's
// first PIN passed through the hooks.
class AdministrationTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<AdministrationViewModel> admin;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        AdministrationHooks hooks;
        // The PIN test below offers this same value and expects it refused as unchanged from the
        // initial one.
        hooks.initialAdminPin = QStringLiteral("2793");
        admin = std::make_unique<AdministrationViewModel>(*repo, hooks);
    }

    // Reads the view model's own list, so tests that add employees directly to the repository call
    // load() first for this list to include them.
    QStringList employeeNames()
    {
        QStringList names;
        for (const Employee& e : admin->employees())
            names << e.name();
        return names;
    }

    // A copy of the live database with bytes in its middle overwritten.
    QString damagedBackup()
    {
        // Starting from a real backup keeps a valid size and header, so only the overwritten
        // middle is damaged.
        const QString good = repo->createBackup();
        QFile file(good);
        file.open(QIODevice::ReadOnly);
        QByteArray bytes = file.readAll();
        file.close();
        // Written beside the good copy in the same folder, which is how it appears in the view
        // model's backup list further down.
        const QString path = QFileInfo(good).dir().filePath(QStringLiteral("damaged.db"));
        // Overwrites 4096 bytes from the midpoint with one repeated filler byte; for a 100000-byte
        // file that is bytes 50000 to 54095.
        bytes.replace(bytes.size() / 2, 4096, QByteArray(4096, '\xA5'));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        // The QFile closes when it leaves scope, so the bytes are on disk before the caller uses
        // the path.
        return path;
    }
};

} // namespace

// An employee with settings and employee rights but no administrator role is refused every
// administrator-only action, and none of them writes an audit row, a setting or a store.
TEST_F(AdministrationTest, AdministratorOnlyActionsAreRefusedToASettingsManager)
{
    const qint64 olga = addEmployee(QStringLiteral("Ольга"), QStringLiteral("cashier"),
                                    QStringLiteral("sell,manage_settings,manage_employees"));
    // The backup and the second store are made as administrator first, so each refused action has
    // a real target.
    actAs(administratorId);
    const QString backup = admin->createBackup();
    const Store second = admin->saveStore(std::nullopt, QStringLiteral("Склад у рынка"), {});
    actAs(olga);
    admin->load();
    const int rowsBefore = auditCount();
    const auto settingsBefore = test::storedSettings(db());

    // Each entry pairs a label, printed when its check fails, with the call that must throw the
    // not-permitted error.
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"restore", [&] { admin->restoreBackup(backup); }},
        {"current store", [&] { admin->setCurrentStore(second.id()); }},
        {"new store", [&] { admin->saveStore(std::nullopt, QStringLiteral("Ещё точка"), {}); }},
        {"warehouse", [&] { admin->saveWarehouse(QStringLiteral("Подсобка"), second.id()); }},
        {"costing", [&] { admin->setCostingMethod(CostingMethod::fifo); }},
        {"update", [&] { admin->installUpdate(); }},
    };
    for (const auto& [what, action] : refused)
        EXPECT_EQ(userErrorOf(action), notPermitted) << what;
    EXPECT_EQ(auditCount(), rowsBefore);
    EXPECT_EQ(test::storedSettings(db()), settingsBefore);
    // The store that existed before plus the one made above; the refused new store never landed.
    EXPECT_EQ(repo->listStores().size(), 2);

    // Ordinary settings stay hers.
    ShopRequisites shop = admin->shopRequisites();
    shop.shopName = QStringLiteral("Ромашка");
    // Shop requisites need only settings rights, so this save goes through and reads back.
    admin->saveShopRequisites(shop);
    EXPECT_EQ(admin->shopRequisites().shopName, QStringLiteral("Ромашка"));
}

// For an administrator the same actions succeed, and a new store comes with exactly one warehouse.
TEST_F(AdministrationTest, AnAdministratorChangesTheCostingMethodAndTheCurrentStore)
{
    actAs(administratorId);
    const Store second = admin->saveStore(std::nullopt, QStringLiteral("Вторая"), {});
    admin->setCurrentStore(second.id());
    admin->setCostingMethod(CostingMethod::fifo);
    EXPECT_EQ(admin->currentStoreId(), second.id());
    EXPECT_EQ(admin->costingMethod(), CostingMethod::fifo);
    EXPECT_EQ(admin->warehouses(second.id()).size(), 1);
}

TEST_F(AdministrationTest, AnEmployeeManagerCannotMakeOrTouchAdministrators)
{
    const qint64 vera = addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"),
                                    QStringLiteral("sell,manage_employees,returns"));
    const qint64 ivan =
        addEmployee(QStringLiteral("Иван"), QStringLiteral("cashier"), QStringLiteral("sell"));
    actAs(vera);
    admin->load();
    // Reads from the repository rather than the view model, so the checks see what was stored; an
    // unknown id gives a default Employee.
    const auto employee = [&](qint64 id) {
        for (const Employee& e : repo->allEmployees())
            if (e.id() == id)
                return e;
        return Employee();
    };

    // Each of the three routes to the administrator role is refused: creating one, promoting a
    // cashier, and editing the existing administrator.
    EXPECT_EQ(userErrorOf([&] {
                  admin->saveEmployee(std::nullopt, QStringLiteral("Новый"), {}, QStringLiteral("5555"),
                                      EmployeeRole::administrator);
              }),
              notPermitted);
    EXPECT_EQ(userErrorOf([&] {
                  admin->saveEmployee(ivan, QStringLiteral("Иван"), {Permission::sell}, {},
                                      EmployeeRole::administrator);
              }),
              notPermitted);
    EXPECT_EQ(userErrorOf([&] {
                  admin->saveEmployee(administratorId, QStringLiteral("Главный"), {}, {},
                                      EmployeeRole::administrator);
              }),
              notPermitted);

    struct Case
    {
        const char* what;
        qint64 target;
        bool editable, role, permissions, archivable;
    };
    // Expected flags: the administrator is locked entirely, a cashier is editable in all but role,
    // and she may edit her own record but not its role or rights, nor archive it.
    for (const Case& c : {Case{"an administrator", administratorId, false, false, false, false},
                          Case{"a cashier", ivan, true, false, true, true},
                          Case{"herself", vera, true, false, false, false}}) {
        const EmployeeEditRights rights = admin->editRights(employee(c.target));
        EXPECT_EQ(rights.editable, c.editable) << c.what;
        EXPECT_EQ(rights.roleEditable, c.role) << c.what;
        EXPECT_EQ(rights.permissionsEditable, c.permissions) << c.what;
        EXPECT_EQ(rights.archivable, c.archivable) << c.what;
        // Whatever is greyed out says why.
        if (!c.role) {
            EXPECT_FALSE(rights.whyNotRole.isEmpty()) << c.what;
        }
        if (!c.permissions) {
            EXPECT_FALSE(rights.whyNotPermissions.isEmpty()) << c.what;
        }
    }

    // She may give a cashier rights, and rename herself, but her own rights go back as stored.
    admin->saveEmployee(ivan, QStringLiteral("Иван"), {Permission::sell, Permission::returns}, {},
                        EmployeeRole::cashier);
    // She asks to add cash to her own rights; the name is stored but her rights stay as before, as
    // the checks below show.
    admin->saveEmployee(vera, QStringLiteral("Вера Петровна"),
                        {Permission::sell, Permission::manageEmployees, Permission::cash}, {},
                        EmployeeRole::cashier);
    // Parentheses keep the braced list's comma from splitting the macro's arguments.
    EXPECT_EQ(employee(ivan).permissions(), (PermissionSet{Permission::sell, Permission::returns}));
    EXPECT_EQ(employee(vera).name(), QStringLiteral("Вера Петровна"));
    EXPECT_FALSE(employee(vera).can(Permission::cash));
}

// A successful change emits changed exactly once; a refused one emits nothing and leaves the
// employee list as it was.
TEST_F(AdministrationTest, ChangesNotifyOnceAndFailuresKeepTheState)
{
    actAs(administratorId);
    admin->load();
    QSignalSpy spy(admin.get(), &AdministrationViewModel::changed);
    ShopRequisites shop = admin->shopRequisites();
    shop.shopName = QStringLiteral("Ромашка");
    shop.inn = QStringLiteral("7701234567");
    admin->saveShopRequisites(shop);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(admin->shopRequisites().inn, QStringLiteral("7701234567"));

    // Reset so the count below covers only the refused archive.
    spy.clear();
    const QStringList before = employeeNames();
    // The acting administrator archiving himself is refused with the self-delete message.
    EXPECT_EQ(userErrorOf([&] { admin->archiveEmployee(administratorId); }),
              QStringLiteral("Нельзя удалить самого себя"));
    EXPECT_EQ(employeeNames(), before);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(AdministrationTest, TheLabelTemplateIsStoredForTheLabelPrintingOrRefusedWhole)
{
    const qint64 olga = addEmployee(QStringLiteral("Ольга"), QStringLiteral("cashier"),
                                    QStringLiteral("sell,manage_settings"));
    actAs(olga);
    admin->load();
    EXPECT_EQ(admin->labelTemplate().width, 45); // a new shop's
    EXPECT_EQ(admin->labelTemplate().height, 60);

    struct Case
    {
        const char* name;
        double width;
        int columns;
        QString refused;
    };
    // 19.5 mm is just under the minimum and zero columns are incomplete, so both are refused;
    // exactly 20 passes, so the bound is inclusive, and 52.27 passes but is stored rounded.
    const Case cases[] = {
        {"narrower than 20 mm", 19.5, 2, QStringLiteral("Размер этикетки должен быть не меньше 20×20 мм")},
        {"no columns", 45, 0, QStringLiteral("Укажите количество строк и столбцов")},
        {"exactly 20 mm", 20, 2, {}},
        {"a long decimal", 52.27, 3, {}},
    };
    for (const Case& c : cases) {
        // Snapshot taken per case, so a refused save is compared against the settings just before
        // it.
        const auto before = test::storedSettings(db());
        LabelTemplate t;
        t.width = c.width;
        t.labelColumns = c.columns;
        // Turned off so the stored flag can be checked as "0" below.
        t.showSku = false;
        // A new spy each pass counts only this case's signals.
        QSignalSpy spy(admin.get(), &AdministrationViewModel::changed);
        // An empty expected message means the save must not throw.
        EXPECT_EQ(userErrorOf([&] { admin->saveLabelTemplate(t); }), c.refused) << c.name;
        if (!c.refused.isEmpty()) {
            EXPECT_EQ(test::storedSettings(db()), before) << c.name;
            EXPECT_EQ(spy.count(), 0) << c.name;
            continue;
        }
        EXPECT_EQ(spy.count(), 1) << c.name;
        // What the label print service will read back.
        const LabelTemplate read = repo->labelTemplate();
        // Stored to one decimal: 52.27 × 10 = 522.7, rounded to 523, divided by 10 gives 52.3; 20
        // stays 20.
        EXPECT_DOUBLE_EQ(read.width, std::round(c.width * 10) / 10) << c.name;
        EXPECT_EQ(read.labelColumns, c.columns) << c.name;
        EXPECT_FALSE(read.showSku) << c.name;
        // showName was left at its default and must read back true.
        EXPECT_TRUE(read.showName) << c.name;
        EXPECT_EQ(admin->labelTemplate().labelColumns, c.columns) << c.name;
    }
    // The last accepted case is what remains stored, hence the rounded text 52.3.
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("label_width_mm")), QStringLiteral("52.3"));
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("label_show_sku")), QStringLiteral("0"));
}

TEST_F(AdministrationTest, TheKnownFirstPinMustBeChangedByItsAdministrator)
{
    const qint64 ivan = addEmployee(QStringLiteral("Иван"));
    actAs(administratorId);
    // Due because the administrator still has the initial PIN set through the hooks.
    EXPECT_TRUE(admin->pinChangeDue());
    EXPECT_EQ(userErrorOf([&] { admin->changeOwnPin(QStringLiteral("2793")); }),
              QStringLiteral("Выберите PIN, отличный от начального"));
    // A letter among the digits breaks the digits-only rule.
    EXPECT_EQ(userErrorOf([&] { admin->changeOwnPin(QStringLiteral("12a4")); }),
              QStringLiteral("PIN должен содержать 4–6 цифр"));
    // Newest audit id before the change, so the query below sees only rows the change wrote.
    const qint64 lastAuditId = db().scalar(QStringLiteral("SELECT MAX(id) FROM audit_log")).toLongLong();
    admin->changeOwnPin(QStringLiteral("480615"));
    EXPECT_FALSE(admin->pinChangeDue());
    // The journal says what he did: a new PIN, and no change of rights that nobody made.
    const auto rows = db().select(
        QStringLiteral("SELECT action, new_value FROM audit_log WHERE id > ? ORDER BY id"), {lastAuditId});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("action")).toString(), QStringLiteral("employee.changed"));
    EXPECT_TRUE(
        rows[0].value(QStringLiteral("new_value")).toString().endsWith(QStringLiteral(": изменён PIN")));
    // The new PIN now logs in as the administrator, both in the returned employee and in the
    // repository's logged-in one.
    EXPECT_TRUE(repo->login(QStringLiteral("480615")).isAdmin());
    EXPECT_TRUE(repo->loggedInEmployee()->isAdmin());

    actAs(ivan);
    // Only the administrator holding the initial PIN is due; another employee is not.
    EXPECT_FALSE(admin->pinChangeDue());
}

TEST_F(AdministrationTest, BackupsAreVerifiedAndADamagedOneNeverReplacesTheLiveData)
{
    actAs(administratorId);
    const QString good = admin->createBackup();
    const QString damaged = damagedBackup();
    // Added after the good copy, so it exists live but not in the backup and marks which data is
    // in place after a restore.
    addEmployee(QStringLiteral("Пришла после копии"));
    admin->load();
    ASSERT_TRUE(employeeNames().contains(QStringLiteral("Пришла после копии")));

    admin->verifyBackup(good);
    // The message depends on how the damage is detected, so either prefix is accepted.
    const QString refused = userErrorOf([&] { admin->verifyBackup(damaged); });
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Резервная копия повреждена: ")) ||
                refused.startsWith(QStringLiteral("Это не файл резервной копии: ")))
        << refused.toStdString();
    // Keyed by path so each file's recorded check result can be looked up; a missing path would
    // give the default value.
    QHash<QString, BackupEntry::Check> checks;
    for (const BackupEntry& entry : admin->backups())
        checks.insert(entry.file.path, entry.check);
    EXPECT_EQ(checks.value(good), BackupEntry::Check::passed);
    EXPECT_EQ(checks.value(damaged), BackupEntry::Check::failed);

    // Restore refuses with the same message as verification, and the employee added later is still
    // there.
    EXPECT_EQ(userErrorOf([&] { admin->restoreBackup(damaged); }), refused);
    EXPECT_TRUE(employeeNames().contains(QStringLiteral("Пришла после копии")));
    // Stays empty after the refused restore; after a real one it names the restored file.
    EXPECT_TRUE(admin->liveCopyLine().isEmpty());

    // Restore keeps a copy of the replaced data at the reported path and brings back the data as
    // it was when the good backup was made.
    const RestoreReport report = admin->restoreBackup(good);
    EXPECT_TRUE(QFileInfo::exists(report.safetyCopyPath));
    EXPECT_FALSE(employeeNames().contains(QStringLiteral("Пришла после копии")));
    EXPECT_TRUE(admin->liveCopyLine().contains(QFileInfo(good).fileName()))
        << admin->liveCopyLine().toStdString();
}

// With nobody logged in, and again as a plain seller, createBackup is refused; nothing is listed
// and changed is never emitted.
TEST_F(AdministrationTest, ABackupIsRefusedToWhoeverMayNotOpenTheSettings)
{
    const qint64 seller = addEmployee(QStringLiteral("Борис"));
    admin->load();
    QSignalSpy spy(admin.get(), &AdministrationViewModel::changed);
    EXPECT_EQ(userErrorOf([&] { admin->createBackup(); }), notPermitted) << "nobody logged in";
    actAs(seller);
    EXPECT_EQ(userErrorOf([&] { admin->createBackup(); }), notPermitted) << "a seller";
    EXPECT_TRUE(admin->backups().isEmpty());
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(AdministrationTest, ACopyMadeInTheBackgroundLetsTheWindowTurnAndLandsListedOnce)
{
    actAs(administratorId);
    admin->load();
    // The window holds the write lock, so the worker's audit row waits: the copy is still under way while
    // the window's event loop is counted.
    db().execute(QStringLiteral("BEGIN IMMEDIATE"));
    QString path;
    QStringList failures;
    admin->createBackupInBackground([&](const QString& made) { path = made; },
                                    [&](const QString& message) { failures << message; });
    // backingUp is already set when the call returns, before the copy finishes.
    EXPECT_TRUE(admin->backingUp());
    // A second start while one runs is refused through its failure callback; no success callback
    // is given.
    admin->createBackupInBackground({}, [&](const QString& message) { failures << message; });
    EXPECT_EQ(failures, QStringList{QStringLiteral("Резервная копия уже создаётся")});

    // Timer ticks prove the window's event loop keeps turning while the copy waits on the lock.
    int turns = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++turns; });
    tick.start(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return turns >= 20; }, 5'000));
    // After 20 turns the copy is still running and has reported no path, since the open
    // transaction holds the worker back.
    EXPECT_TRUE(admin->backingUp());
    EXPECT_TRUE(path.isEmpty());
    // Committing releases the lock, letting the worker write its audit row and finish.
    db().execute(QStringLiteral("COMMIT"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !admin->backingUp(); }, 30'000));
    // The one failure is the refused second start; the first copy succeeded.
    ASSERT_EQ(failures.size(), 1) << failures.last().toStdString();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("vildo-"))) << path.toStdString();
    const auto listed = admin->backups();
    // Exactly one entry, at the path handed to the success callback.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().file.path, path);
    EXPECT_EQ(auditCount(QStringLiteral("backup.created")), 1);
    // Made from the live file: it opens as a copy a restore would take.
    EXPECT_NO_THROW(admin->verifyBackup(path));
}

TEST_F(AdministrationTest, AuditPagesFilterByActionEmployeeAndLocalDays)
{
    const qint64 ivan =
        addEmployee(QStringLiteral("Иван"), QStringLiteral("cashier"), QStringLiteral("sell"));
    // 1 May 01:30 local is 30 April in the stored UTC text.
    clock->set(QDateTime(QDate(2024, 5, 1), QTime(1, 30)));
    actAs(administratorId);
    // Seven saves at the same local time give seven settings.changed rows, all on 1 May local
    // time.
    for (int i = 0; i < 7; ++i)
        admin->saveShopRequisites({.shopName = QStringLiteral("Магазин %1").arg(i)});
    // On the next day the cashier acts once, which gives the one login row filtered for him below.
    clock->set(QDateTime(QDate(2024, 5, 2), QTime(2, 0)));
    actAs(ivan);
    actAs(administratorId);

    const auto ids = [&](const AuditQuery& q) {
        QList<qint64> found;
        for (const AuditEntry& e : admin->auditPage(q))
            found << e.id;
        return found;
    };
    EXPECT_EQ(ids({.action = QStringLiteral("settings.changed")}).size(), 7);
    EXPECT_EQ(ids({.action = QStringLiteral("login"), .employeeId = ivan}).size(), 1);
    EXPECT_EQ(ids({.action = QStringLiteral("settings.changed"), .from = QDate(2024, 5, 2)}).size(), 0);
    // All seven rows fall on 1 May by local day even though their stored UTC text reads 30 April.
    EXPECT_EQ(ids({.action = QStringLiteral("settings.changed"),
                   .from = QDate(2024, 5, 1),
                   .to = QDate(2024, 5, 1)})
                  .size(),
              7);
    // No login falls on or before 30 April local time.
    EXPECT_EQ(ids({.action = QStringLiteral("login"), .to = QDate(2024, 4, 30)}).size(), 0);

    // Pages of three cover every row once, newest first.
    QList<qint64> paged;
    // Each next page starts below the last id seen, so pages neither overlap nor skip rows.
    AuditQuery page{.limit = 3};
    for (QList<qint64> chunk = ids(page); !chunk.isEmpty(); chunk = ids(page)) {
        paged += chunk;
        page.beforeId = chunk.last();
    }
    QList<qint64> all = ids({.limit = 1000});
    EXPECT_EQ(paged, all);
    // Sorted ascending when read backwards, so the ids run newest first.
    EXPECT_TRUE(std::is_sorted(all.rbegin(), all.rend()));

    actAs(ivan);
    // A plain cashier may not read the audit pages.
    EXPECT_EQ(userErrorOf([&] { admin->auditPage({}); }), notPermitted);
}

TEST_F(AdministrationTest, TheReportScheduleFormBuildsTheSettingsOrSaysWhatIsWrong)
{
    struct Case
    {
        bool enabled;
        QString recipients;
        QString error;
    };
    // Disabled with no recipients passes; enabled needs one; a bad address is caught even when
    // disabled; commas, semicolons and spaces all separate addresses, and addresses differing only
    // in case pass; six addresses exceed the limit of five.
    for (const Case& c : {Case{false, QString(), QString()},
                          Case{true, QString(), QStringLiteral("Укажите электронную почту получателя")},
                          Case{false, QStringLiteral("boss@shop.ru, плохой"),
                               QStringLiteral("Неверный адрес электронной почты: плохой")},
                          Case{true, QStringLiteral("a@b.ru;A@B.ru c@d.ru"), QString()},
                          Case{true, QStringLiteral("1@a.ru,2@a.ru,3@a.ru,4@a.ru,5@a.ru,6@a.ru"),
                               QStringLiteral("Можно указать не больше 5 получателей")}}) {
        ReportScheduleForm form;
        form.enabled = c.enabled;
        form.recipients = c.recipients;
        QString error;
        try {
            form.toSettings();
        } catch (const UserError& e) {
            error = e.message();
        }
        EXPECT_EQ(error, c.error) << c.recipients.toStdString();
    }

    // A new form already holds 09:00, which is why the stored times start with it; 07:05 is added
    // and then removed again.
    ReportScheduleForm form;
    form.addTime(QTime(21, 0));
    form.addTime(QTime(7, 5));
    form.removeTime(QTime(7, 5));
    actAs(administratorId);
    admin->saveReportSchedule(form);
    // report_email_time holds the first time and report_email_times holds all of them:
    // 09:00,21:00.
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("report_email_time")), QStringLiteral("09:00"));
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("report_email_times")), QStringLiteral("09:00,21:00"));
    EXPECT_EQ(ReportScheduleForm::fromSettings(repo->reportMailSettings()).times, form.times);

    // Adding 10:00 to 13:00 makes six times, and a seventh is refused.
    for (int hour = 10; hour < 14; ++hour)
        form.addTime(QTime(hour, 0));
    EXPECT_THROW(form.addTime(QTime(23, 0)), UserError);
    // The only time and the last section stay.
    ReportScheduleForm single;
    single.removeTime(QTime(9, 0));
    EXPECT_EQ(single.times.size(), 1);
    single.sections = {ReportSection::cash};
    single.toggleSection(ReportSection::cash, false);
    EXPECT_EQ(single.sections, QList<ReportSection>{ReportSection::cash});
    // Summary lands before cash although it was switched on after it.
    single.toggleSection(ReportSection::summary, true);
    EXPECT_EQ(single.sections, (QList<ReportSection>{ReportSection::summary, ReportSection::cash}));
}
