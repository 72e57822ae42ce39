/*
 * Drives the desktop application's administration screens through their real widgets on a test
 * database. It covers employees, the settings sections for printer, labels, updates, backups and
 * scale codes, the audit log and the first-PIN prompt, plus one test of the built composition's
 * update hooks. The fixture builds the session, printing, an update service against a local HTTP
 * server and the administration view model, registers the administration and employee pages into
 * the shell hooks, and shows the window. Modal dialogs go through the Dialogs exec handler, which
 * runs queued answers in order. Some tests save screenshots beside the test binary.
 */
#include "app/app.h"
#include "app/composition.h"
#include "build_config.h"
#include "data/services/label_print_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/stored_settings.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_values.h"
#include "services/update_test_support.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/core/snack_bar.h"
#include "ui/features/admin/audit_log_dialog.h"
#include "ui/features/admin/backups_dialog.h"
#include "ui/features/auth/login_view.h"
#include "ui/features/employees/employee_dialog.h"
#include "ui/features/employees/employee_pages.h"
#include "ui/features/employees/pin_change_dialog.h"
#include "ui/features/settings/administration_pages.h"
#include "ui/features/settings/scale_barcode_card.h"
#include "ui/features/settings/settings_view.h"
#include "ui/view_models/administration_view_model.h"
#include "ui/view_models/audit_log_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/update_view_model.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <deque>

using namespace vildo;

namespace {

using vildo::test::notPermitted;
// The path the local server answers with the manifest, and the manifest URL given to the update
// service.
const QByteArray manifestPath = "/downloads/vildo-update.json";

class AdministrationScreensTest : public test::RepositoryTest
{
protected:
    // The tests set its listed printers to control what the printer choice offers.
    std::shared_ptr<test::FakePrintPlatform> printers = std::make_shared<test::FakePrintPlatform>();
    std::unique_ptr<PrintingService> printing;
    // The maker's update host, and the computer as the update service sees it.
    test::LocalHttpServer updateServer;
    // Its public key is given to the update service, and serveUpdate signs each manifest with it.
    test::SigningKey updateKey;
    // Records started scripts and quit requests instead of acting on them; the update tests read
    // both.
    std::shared_ptr<test::FakeUpdatePlatform> updatePlatform = std::make_shared<test::FakeUpdatePlatform>();
    std::unique_ptr<UpdateService> updateService;
    std::unique_ptr<UpdateViewModel> updates;
    std::unique_ptr<SessionViewModel> session;
    std::unique_ptr<AdministrationViewModel> admin;
    std::unique_ptr<VildoApp> app;
    // Answers for the dialogs the screens open, in order; a PIN prompt nobody expects is put off.
    std::deque<std::function<int(QDialog*)>> answers;
    // Counts every PinChangeDialog shown, whether or not an answer was queued for it.
    int pinPrompts = 0;

    void SetUp() override
    {
        // The base fixture comes first, because repo, db(), dir and clock are used below.
        RepositoryTest::SetUp();
        AppTheme::apply(*qApp);
        session = std::make_unique<SessionViewModel>(*repo);
        session->initialize();
        printing = std::make_unique<PrintingService>(printers);
        // The update platform is pointed at this folder, so it has to exist first.
        QDir().mkpath(dir.path(QStringLiteral("temp")));
        updatePlatform->temp = dir.path(QStringLiteral("temp"));
        updatePlatform->executable = dir.path(QStringLiteral("app/vildo.exe"));
        // Current version 2.1.1, so the 2.2.0 served by serveUpdate counts as newer. The manifest
        // must answer within 2000 ms, and installing asks administratorCheck on the repository.
        updateService = std::make_unique<UpdateService>(
            UpdateConfig{.manifestUrl = updateServer.url(QString::fromLatin1(manifestPath)),
                         .currentVersion = QStringLiteral("2.1.1"),
                         .websiteUrl = QStringLiteral("https://example.org/vildo.html"),
                         .publicKey = updateKey.publicKey,
                         .dataFolder = dir.path(QStringLiteral("data")),
                         .requireAdministrator = administratorCheck(*repo),
                         .manifestLimitMs = 2000},
            updatePlatform);
        updates = std::make_unique<UpdateViewModel>(*updateService);
        // Administration hooks built with PIN 2793 and the update view model the settings page
        // follows.
        admin = std::make_unique<AdministrationViewModel>(
            *repo, defaultAdministrationHooks(QStringLiteral("2793"), updates.get()));
        DesktopShell::Hooks hooks;
        // The pages get the main window through a lambda, because app is only created two steps
        // later and the lambda reads it at call time.
        registerAdministrationPages(hooks, *session, *admin, *printing,
                                    [this]() -> QWidget* { return app.get(); });
        registerEmployeePages(hooks, *admin);
        // Built after all pages are registered into the hooks it receives.
        app = std::make_unique<VildoApp>(*session, hooks);
        app->resize(1366, 800);
        app->show();
        // Stands in for exec. It shows the dialog, processes events so it is laid out, lets the
        // next queued answer work the widgets, hides it, and returns that answer's value as the
        // exec result.
        Dialogs::setExecHandler([this](QDialog& shown) {
            QDialog* dialog = &shown;
            if (qobject_cast<PinChangeDialog*>(dialog))
                ++pinPrompts;
            // With no answer queued, a PIN prompt is rejected, which the application treats as put
            // off. Any other dialog also fails the test.
            if (answers.empty()) {
                EXPECT_NE(qobject_cast<PinChangeDialog*>(dialog), nullptr)
                    << "unexpected dialog " << dialog->objectName().toStdString();
                return int(QDialog::Rejected);
            }
            auto answer = std::move(answers.front());
            answers.pop_front();
            dialog->show();
            QCoreApplication::processEvents();
            const int result = answer(dialog);
            dialog->hide();
            return result;
        });
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The exec handler and any preset confirmation are cleared before the window and view
        // models go, in the reverse order they were built.
        Dialogs::setExecHandler({});
        Dialogs::setNextConfirmAnswer(std::nullopt);
        app.reset();
        admin.reset();
        session.reset();
        updates.reset();
    }

    // A signed manifest of this version offering this archive.
    void serveUpdate(const QString& version, const QByteArray& archive)
    {
        // The archive route comes first, because the manifest names its URL, its SHA-256 and its
        // size.
        updateServer.route("/files/u.zip", {.body = archive});
        test::ManifestPlan plan{.version = version,
                                .url = updateServer.url(QStringLiteral("/files/u.zip")).toString(),
                                .sha256 = test::sha256Hex(archive),
                                .size = archive.size()};
        updateServer.route(manifestPath, {.body = test::manifestBytes(plan, updateKey)});
    }

    // Three rounds of events and deferred deletes, so widgets scheduled for deletion by a logout
    // or a page switch are gone before the next check.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // One key event per character: QTest::keyClicks cannot type Cyrillic.
    static void type(QWidget* field, const QString& text)
    {
        // Each character is sent as its own key event with the character as text.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

    void logInWith(const QString& pin)
    {
        // Logs out first when someone is logged in, so the login view and its PIN field are shown.
        if (session->employee()) {
            session->logout();
            settle();
        }
        QLineEdit* field = app->loginView()->pinField();
        field->clear();
        // keyClicks is enough here, since PINs are digits.
        QTest::keyClicks(field, pin);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }

    void logInAs(qint64 employeeId)
    {
        // Overwrites the employee's PIN with a known one: employee 3 gets "700003", stored as its
        // digest.
        const QString pin = QString::number(700000 + employeeId);
        db().run(QStringLiteral("UPDATE employees SET pin = ? WHERE id = ?"),
                 {pin_digest::digest(pin), employeeId});
        logInWith(pin);
    }

    // Switches the shell to the destination key and returns the current page, or null when it is
    // not of type Page.
    template <typename Page> Page* open(const QString& key)
    {
        app->shell()->selectKey(key);
        settle();
        return qobject_cast<Page*>(app->shell()->currentPage());
    }

    QStringList navigationLabels()
    {
        QStringList labels;
        for (const Destination& d : app->shell()->destinations())
            labels << d.label;
        return labels;
    }

    template <typename W> static W* child(QObject* parent, const QString& name)
    {
        // A missing widget fails the test with its name, and null is still returned.
        auto* found = parent->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    static QString snackIn(QWidget* window)
    {
        auto* label = window->findChild<QLabel*>(QStringLiteral("snackBarText"));
        // Empty when no snack bar label is present in the window.
        return label ? label->text() : QString();
    }

    QString screenshotFolder()
    {
        // A screenshots folder beside the test binary, created on demand.
        const QString folder =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
        QDir().mkpath(folder);
        return folder;
    }

    void shoot(QWidget* widget, const QString& name)
    {
        // Settles first so the grab shows the final layout; a failed save fails the test with the
        // shot's name.
        settle();
        EXPECT_TRUE(widget->grab().save(QDir(screenshotFolder()).filePath(name + QStringLiteral(".png"))))
            << name.toStdString();
    }
};

} // namespace

TEST_F(AdministrationScreensTest, AnEmployeeCreatedWithTwoPermissionsSeesOnlyTheirPages)
{
    // PIN 2793 logs in the administrator, who manages employees.
    logInWith(QStringLiteral("2793"));
    auto* page = open<QWidget>(QStringLiteral("employees"));
    ASSERT_NE(page, nullptr);
    answers.push_back([&](QDialog* dialog) {
        auto* editor = qobject_cast<EmployeeDialog*>(dialog);
        EXPECT_NE(editor, nullptr);
        type(editor->nameField(), QStringLiteral("Светлана"));
        // A proposal is shown in the clear; the administrator may still type his own.
        editor->proposeButton()->click();
        EXPECT_EQ(editor->pinField()->text().size(), 6);
        EXPECT_EQ(editor->pinField()->echoMode(), QLineEdit::Normal);
        editor->pinField()->clear();
        type(editor->pinField(), QStringLiteral("4821"));
        // Sell is always checked and cannot be unchecked.
        EXPECT_TRUE(editor->permissionBox(Permission::sell)->isChecked());
        EXPECT_FALSE(editor->permissionBox(Permission::sell)->isEnabled());
        editor->permissionBox(Permission::viewReports)->click();
        // To administrator and back keeps the boxes as they were.
        editor->roleBox()->setCurrentIndex(1);
        editor->roleBox()->setCurrentIndex(0);
        EXPECT_TRUE(editor->permissionBox(Permission::viewReports)->isChecked());
        child<QPushButton>(editor, QStringLiteral("saveEmployeeButton"))->click();
        return editor->result();
    });
    // The click opens the editor through the exec handler, which runs the queued answer.
    child<QPushButton>(page, QStringLiteral("addEmployeeButton"))->click();
    settle();
    // An empty queue proves the editor was shown and answered.
    EXPECT_TRUE(answers.empty());

    logInWith(QStringLiteral("4821"));
    ASSERT_EQ(session->employee()->name(), QStringLiteral("Светлана"));
    // Sell and view reports give exactly these four destinations.
    EXPECT_EQ(navigationLabels(), (QStringList{QStringLiteral("Сводка"), QStringLiteral("Касса"),
                                               QStringLiteral("Остатки"), QStringLiteral("Отчёты")}));
}

TEST_F(AdministrationScreensTest, AnEmployeeManagerSeesWhatSheMayNotChangeGreyedOutWithTheReason)
{
    // An employee manager who is not an administrator.
    const qint64 vera = addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"),
                                    QStringLiteral("sell,manage_employees,returns"));
    const qint64 ivan = addEmployee(QStringLiteral("Иван"));
    logInAs(vera);
    auto* page = open<QWidget>(QStringLiteral("employees"));
    ASSERT_NE(page, nullptr);
    // She may archive neither herself nor the administrator, only an ordinary cashier.
    EXPECT_FALSE(child<QToolButton>(page, QStringLiteral("archiveEmployee_%1").arg(vera))->isEnabled());
    EXPECT_FALSE(
        child<QToolButton>(page, QStringLiteral("archiveEmployee_%1").arg(administratorId))->isEnabled());
    EXPECT_TRUE(child<QToolButton>(page, QStringLiteral("archiveEmployee_%1").arg(ivan))->isEnabled());

    // Answers are queued in the order of the three edit clicks below: the cashier, the
    // administrator, then herself.
    answers.push_back([&](QDialog* dialog) {
        auto* editor = qobject_cast<EmployeeDialog*>(dialog);
        EXPECT_FALSE(editor->roleBox()->isEnabled());
        EXPECT_EQ(editor->roleBox()->toolTip(),
                  QStringLiteral("Назначать администраторов может только администратор"));
        EXPECT_TRUE(editor->permissionBox(Permission::returns)->isEnabled());
        return int(QDialog::Rejected);
    });
    child<QToolButton>(page, QStringLiteral("editEmployee_%1").arg(ivan))->click();
    answers.push_back([&](QDialog* dialog) {
        auto* editor = qobject_cast<EmployeeDialog*>(dialog);
        EXPECT_FALSE(editor->nameField()->isEnabled());
        EXPECT_EQ(editor->nameField()->toolTip(),
                  QStringLiteral("Изменять администратора может только администратор"));
        return int(QDialog::Rejected);
    });
    child<QToolButton>(page, QStringLiteral("editEmployee_%1").arg(administratorId))->click();
    answers.push_back([&](QDialog* dialog) {
        auto* editor = qobject_cast<EmployeeDialog*>(dialog);
        EXPECT_FALSE(editor->permissionBox(Permission::cash)->isEnabled());
        EXPECT_EQ(editor->permissionBox(Permission::cash)->toolTip(),
                  QStringLiteral("Свои права изменить нельзя"));
        return int(QDialog::Rejected);
    });
    child<QToolButton>(page, QStringLiteral("editEmployee_%1").arg(vera))->click();
    settle();
    EXPECT_TRUE(answers.empty());
}

TEST_F(AdministrationScreensTest, SettingsShowAdministratorSectionsOnlyToAnAdministrator)
{
    const qint64 olga = addEmployee(QStringLiteral("Ольга"), QStringLiteral("cashier"),
                                    QStringLiteral("sell,manage_settings"));
    const QStringList adminOnly = {QStringLiteral("updatesCard"), QStringLiteral("openRestore"),
                                   QStringLiteral("openStores"), QStringLiteral("openCosting")};
    // The same page seen by a cashier with the manage-settings permission and then by the
    // administrator.
    for (const auto& [who, expected] : {std::pair{olga, false}, std::pair{administratorId, true}}) {
        logInAs(who);
        auto* page = open<SettingsView>(QStringLiteral("settings"));
        ASSERT_NE(page, nullptr);
        // Administrator-only sections are built only for the administrator; audit, backup and
        // labels are there for both.
        for (const QString& name : adminOnly)
            EXPECT_EQ(page->findChild<QWidget*>(name) != nullptr, expected)
                << name.toStdString() << " for " << who;
        EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("openAudit")), nullptr);
        EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("createBackup")), nullptr);
        EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("labelsCard")), nullptr);
        EXPECT_EQ(child<QLabel>(page, QStringLiteral("aboutLine"))->text(),
                  QStringLiteral("О программе: Вилдо ") + QString::fromLatin1(build::version));
    }

    // Nor does the state holder let her do what the page does not offer, an installable update included.
    const QString backup = admin->createBackup();
    serveUpdate(QStringLiteral("2.2.0"), test::zipBytes({{QStringLiteral("vildo.exe"), "x"}}));
    updates->check();
    ASSERT_TRUE(updates->canInstall());
    // Switched to the cashier, every one of these calls must throw the not-permitted error.
    logInAs(olga);
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"restore", [&] { admin->restoreBackup(backup); }},
        {"update", [&] { admin->installUpdate(); }},
        {"new store", [&] { admin->saveStore(std::nullopt, QStringLiteral("Киоск"), {}); }},
        {"current store", [&] { admin->setCurrentStore(admin->currentStoreId()); }},
    };
    for (const auto& [what, action] : refused)
        EXPECT_EQ(userErrorOf(action), notPermitted) << what;
    // The update state itself asks the database who is logged in.
    updates->install();
    EXPECT_EQ(updates->error(), notPermitted);
    EXPECT_EQ(updateServer.requestsTo("/files/u.zip"), 0);
    EXPECT_TRUE(updatePlatform->started.isEmpty());
    EXPECT_EQ(repo->listStores().size(), 1);
}

TEST_F(AdministrationScreensTest, PrinterWidthIsCheckedAndAnUnlistedAddressIsKept)
{
    // The stored printer address matches none of the listed printers.
    db().run(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES ('printer_url', 'ipp://old-printer')"));
    printers->listed = QList<PrinterInfo>{
        {.url = QStringLiteral("ipp://shop/label"), .name = QStringLiteral("Этикетки Xprinter")},
        {.url = QStringLiteral("ipp://shop/till"), .name = QStringLiteral("Касса-58"), .isDefault = true},
        {.url = QStringLiteral("ipp://shop/off"), .name = QStringLiteral("Офис"), .isAvailable = false}};
    logInWith(QStringLiteral("2793"));
    auto* page = open<SettingsView>(QStringLiteral("settings"));
    ASSERT_NE(page, nullptr);
    auto* printer = child<QComboBox>(page, QStringLiteral("printerChoice"));
    // The application's printing service answers: default first, the unavailable one left out.
    QStringList listed;
    for (int i = 0; i < printer->count(); ++i)
        listed << printer->itemText(i);
    // The system-dialog entry comes first, then the default printer, then the rest; the
    // unavailable printer is left out.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Выбирать в системном окне печати"),
                                   QStringLiteral("Касса-58 · по умолчанию"),
                                   QStringLiteral("Этикетки Xprinter")}));
    // An unlisted stored address shows as the system-dialog entry.
    EXPECT_EQ(printer->currentText(), QStringLiteral("Выбирать в системном окне печати"));
    auto* width = child<QLineEdit>(page, QStringLiteral("receiptWidth"));
    // 39 and 121 are refused, since the width must be 40 to 120 mm. "57,5" is taken with its comma
    // and stored as 57.5, and " 80 " is trimmed and stored as 80.0.
    for (const auto& [typed, stored] :
         {std::pair{QStringLiteral("39"), QString()}, std::pair{QStringLiteral("121"), QString()},
          std::pair{QStringLiteral("57,5"), QStringLiteral("57.5")},
          std::pair{QStringLiteral(" 80 "), QStringLiteral("80.0")}}) {
        width->setText(typed);
        page->savePrinter();
        if (stored.isEmpty()) {
            EXPECT_EQ(snackIn(app.get()), QStringLiteral("Ширина чека должна быть от 40 до 120 мм"))
                << typed.toStdString();
        } else {
            EXPECT_EQ(test::storedSetting(db(), QStringLiteral("receipt_width_mm")), stored);
        }
    }
    // Saving with the first entry chosen left the unlisted address as it was and wrote no printer
    // name.
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("printer_url")), QStringLiteral("ipp://old-printer"));
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("printer_name")), QString());
    // Index 1 is the default printer; saving now stores both its address and its name.
    printer->setCurrentIndex(1);
    page->savePrinter();
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("printer_url")), QStringLiteral("ipp://shop/till"));
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("printer_name")), QStringLiteral("Касса-58"));

    child<QLineEdit>(page, QStringLiteral("shopName"))->clear();
    type(child<QLineEdit>(page, QStringLiteral("shopName")), QStringLiteral(" Ромашка "));
    page->saveRequisites();
    // Surrounding spaces are trimmed before the shop name is stored.
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("shop_name")), QStringLiteral("Ромашка"));
    EXPECT_EQ(snackIn(app.get()), QStringLiteral("Настройки сохранены"));
}

TEST_F(AdministrationScreensTest, TheLabelSectionStoresWhatTheLabelPrintingReads)
{
    const qint64 olga = addEmployee(QStringLiteral("Ольга"), QStringLiteral("cashier"),
                                    QStringLiteral("sell,manage_settings"));
    logInAs(olga);
    auto* page = open<SettingsView>(QStringLiteral("settings"));
    ASSERT_NE(page, nullptr);
    const auto field = [&](const char* name) { return child<QLineEdit>(page, QString::fromLatin1(name)); };
    const auto retype = [&](const char* name, const QString& text) {
        field(name)->clear();
        type(field(name), text);
    };
    EXPECT_EQ(field("labelsWidth")->text(), QStringLiteral("45"));
    EXPECT_EQ(field("labelsHeight")->text(), QStringLiteral("60"));
    EXPECT_TRUE(child<QCheckBox>(page, QStringLiteral("labelsShowSku"))->isChecked());
    // Defaults of 45 × 60 mm give a 49 × 64 mm sheet, 2 mm more on each side, with one label.
    EXPECT_EQ(child<QLabel>(page, QStringLiteral("labelsSummary"))->text(),
              QStringLiteral("Лист 49×64 мм · этикеток на листе: 1"));

    // Refused as the label dialog refuses, and nothing is stored.
    struct Refusal
    {
        const char* field;
        QString typed;
        QString sentence;
    };
    const QString tooSmall = QStringLiteral("Размер этикетки должен быть не меньше 20×20 мм");
    // A value below 20 mm and a word that is no number both give the too-small sentence; zero rows
    // gives its own sentence.
    const Refusal refusals[] = {
        {"labelsWidth", QStringLiteral("19,5"), tooSmall},
        {"labelsHeight", QStringLiteral("шесть"), tooSmall},
        {"labelsRows", QStringLiteral("0"), QStringLiteral("Укажите количество строк и столбцов")},
    };
    const auto before = test::storedSettings(db());
    // Each refused save must leave every stored setting unchanged; the field's old text is put
    // back before the next case.
    for (const Refusal& r : refusals) {
        const QString kept = field(r.field)->text();
        retype(r.field, r.typed);
        page->saveLabels();
        EXPECT_EQ(snackIn(app.get()), r.sentence) << r.field;
        EXPECT_EQ(test::storedSettings(db()), before) << r.field;
        retype(r.field, kept);
    }

    // A 2 × 3 sheet of 45,5 × 30 mm stickers without the SKU.
    retype("labelsWidth", QStringLiteral("45,5"));
    retype("labelsHeight", QStringLiteral("30"));
    retype("labelsColumns", QStringLiteral("2"));
    retype("labelsRows", QStringLiteral("3"));
    retype("labelsGapX", QStringLiteral("3,27"));
    // The click unchecks the SKU box, which is stored as "0".
    child<QCheckBox>(page, QStringLiteral("labelsShowSku"))->click();
    EXPECT_EQ(child<QLabel>(page, QStringLiteral("labelsSummary"))->text(),
              QStringLiteral("Лист 98,27×98 мм · этикеток на листе: 6"));
    child<QPushButton>(page, QStringLiteral("saveLabels"))->click();
    EXPECT_EQ(snackIn(app.get()), QStringLiteral("Настройки этикеток сохранены"));
    const auto stored = test::storedSettings(db());
    EXPECT_EQ(stored.value(QStringLiteral("label_width_mm")), QStringLiteral("45.5"));
    // The gap is stored to one decimal, 3.27 becoming 3.3.
    EXPECT_EQ(stored.value(QStringLiteral("label_gap_x_mm")), QStringLiteral("3.3"));
    EXPECT_EQ(stored.value(QStringLiteral("label_columns")), QStringLiteral("2"));
    EXPECT_EQ(stored.value(QStringLiteral("label_show_sku")), QStringLiteral("0"));
    EXPECT_EQ(stored.value(QStringLiteral("label_show_name")), QStringLiteral("1"));
    const LabelTemplate read = repo->labelTemplate();
    // The sheet the label printing will lay out: 2 + 45.5 + 3.3 + 45.5 + 2 mm across.
    EXPECT_NEAR(LabelPrintService::pageFormat(read).width, 98.3 * 72 / 25.4, 1e-6);
    EXPECT_DOUBLE_EQ(read.height, 30);
    EXPECT_EQ(read.labelRows, 3);
    // The fields show what was stored.
    EXPECT_EQ(field("labelsGapX")->text(), QStringLiteral("3.3"));
}

TEST_F(AdministrationScreensTest, TheUpdateSectionChecksAndInstallsWhileTheWindowKeepsWorking)
{
    logInWith(QStringLiteral("2793"));
    auto* page = open<SettingsView>(QStringLiteral("settings"));
    ASSERT_NE(page, nullptr);
    auto* status = child<QLabel>(page, QStringLiteral("updateStatus"));
    auto* check = child<QPushButton>(page, QStringLiteral("checkUpdates"));
    auto* install = child<QPushButton>(page, QStringLiteral("installUpdate"));
    auto* progress = child<QProgressBar>(page, QStringLiteral("updateProgress"));
    auto* checking = child<QProgressBar>(page, QStringLiteral("updateChecking"));
    EXPECT_EQ(status->text(), QStringLiteral("Обновления ещё не проверялись"));
    EXPECT_TRUE(install->isHidden());

    // What the page showed at each change of the update state.
    struct Seen
    {
        QString status;
        bool checkEnabled;
        bool checkingShown;
        bool installEnabled;
        bool progressShown;
        int progressMax;
        int progressValue;
    };
    QList<Seen> seen;
    // Records the page's widgets at each changed signal, so states passed through during a single
    // click can be checked afterwards.
    QObject::connect(updates.get(), &UpdateViewModel::changed, page, [&] {
        seen.append({status->text(), check->isEnabled(), !checking->isHidden(), install->isEnabled(),
                     !progress->isHidden(), progress->maximum(), progress->value()});
    });
    const auto showedStatus = [&](const QString& text) {
        return std::any_of(seen.cbegin(), seen.cend(), [&](const Seen& s) { return s.status == text; });
    };

    // A failing server: the sentence alone, and the button is back.
    updateServer.route(manifestPath, {.status = 503});
    check->click();
    EXPECT_EQ(snackIn(app.get()), QStringLiteral("Сервер обновлений ответил 503"));
    EXPECT_EQ(status->text(), QStringLiteral("Сервер обновлений ответил 503"));
    EXPECT_TRUE(check->isEnabled());

    serveUpdate(QStringLiteral("2.2.0"), test::zipBytes({{QStringLiteral("vildo.exe"), "x"}}));
    seen.clear();
    bool returned = false;
    bool windowWorkedMeanwhile = false;
    // The timer can only fire while the click is still running if the check spins the event loop,
    // so the window stayed responsive while the manifest was fetched.
    QTimer::singleShot(0, page, [&] { windowWorkedMeanwhile = !returned; });
    check->click();
    returned = true;
    EXPECT_TRUE(windowWorkedMeanwhile);
    ASSERT_FALSE(seen.isEmpty());
    // The first state shows the checking sentence with the check button disabled and the checking
    // bar shown.
    EXPECT_EQ(seen.first().status, QStringLiteral("Проверяем обновления…"));
    EXPECT_FALSE(seen.first().checkEnabled);
    EXPECT_TRUE(seen.first().checkingShown);
    EXPECT_EQ(status->text(), QStringLiteral("Доступна версия 2.2.0"));
    EXPECT_EQ(snackIn(app.get()), QStringLiteral("Доступна версия 2.2.0"));
    EXPECT_TRUE(checking->isHidden());
    EXPECT_FALSE(install->isHidden());
    EXPECT_EQ(install->text(), QStringLiteral("Обновить до 2.2.0"));
    EXPECT_EQ(child<QLabel>(page, QStringLiteral("updateNotes"))->text(), QStringLiteral("Исправления"));

    seen.clear();
    install->click();
    ASSERT_FALSE(seen.isEmpty());
    // Indeterminate until bytes arrive, then the share downloaded; nothing can be started twice.
    EXPECT_EQ(seen.first().status, QStringLiteral("Скачивание обновления…"));
    EXPECT_TRUE(seen.first().progressShown);
    // A maximum of 0 makes the bar indeterminate; the last state shows it full at 1000 of 1000.
    EXPECT_EQ(seen.first().progressMax, 0);
    EXPECT_FALSE(seen.first().checkEnabled);
    EXPECT_FALSE(seen.first().installEnabled);
    EXPECT_TRUE(showedStatus(QStringLiteral("Скачивание: 100%")));
    EXPECT_EQ(seen.last().progressMax, 1000);
    EXPECT_EQ(seen.last().progressValue, 1000);
    // The script is started and the program asked to end; here the fake platform only records both.
    ASSERT_EQ(updatePlatform->started.size(), 1);
    EXPECT_EQ(updatePlatform->quits, 1);
}

TEST_F(AdministrationScreensTest, ABackupIsVerifiedThenRestoredAndADamagedOneRefused)
{
    logInWith(QStringLiteral("2793"));
    auto* page = open<SettingsView>(QStringLiteral("settings"));
    ASSERT_NE(page, nullptr);
    page->createBackup();
    // The backup runs in the background; this waits up to 30 s for it to finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !admin->backingUp(); }, 30'000));
    const QString good = admin->backups().first().file.path;
    // A copy with its middle overwritten.
    QFile source(good);
    source.open(QIODevice::ReadOnly);
    QByteArray bytes = source.readAll();
    // Overwrites 4096 bytes from the middle of the copy with one repeated byte.
    bytes.replace(bytes.size() / 2, 4096, QByteArray(4096, '\x5A'));
    const QString damaged = QFileInfo(good).dir().filePath(QStringLiteral("damaged.db"));
    QFile out(damaged);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    out.close();
    // Added after the backup, so its presence shows whether a restore took effect.
    addEmployee(QStringLiteral("После копии"));

    answers.push_back([&](QDialog* dialog) {
        auto* backups = qobject_cast<BackupsDialog*>(dialog);
        backups->choose(damaged);
        backups->verifyChosen();
        EXPECT_FALSE(snackIn(backups).isEmpty());
        // The confirmation is accepted with surrounding spaces; below it is accepted in capitals,
        // and one letter short it is not.
        type(backups->confirmField(), QStringLiteral("  восстановить "));
        EXPECT_TRUE(backups->restoreButton()->isEnabled());
        backups->restoreButton()->click();
        // A refused restore leaves the dialog open with a damage sentence, and the live data, the
        // employee added after the backup included, stays.
        EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
        EXPECT_TRUE(snackIn(backups).startsWith(QStringLiteral("Резервная копия повреждена")) ||
                    snackIn(backups).startsWith(QStringLiteral("Это не файл резервной копии")))
            << snackIn(backups).toStdString();
        EXPECT_FALSE(repo->allEmployees().isEmpty());
        bool keptLive = false;
        for (const Employee& e : repo->allEmployees())
            keptLive = keptLive || e.name() == QStringLiteral("После копии");
        EXPECT_TRUE(keptLive);

        backups->choose(good);
        backups->confirmField()->clear();
        type(backups->confirmField(), QStringLiteral("ВОССТАНОВИТ"));
        EXPECT_FALSE(backups->restoreButton()->isEnabled());
        type(backups->confirmField(), QStringLiteral("Ь"));
        backups->restoreButton()->click();
        return dialog->result();
    });
    page->openRestore();
    settle();
    EXPECT_TRUE(answers.empty());
    // Everyone logs in again on the restored data.
    EXPECT_FALSE(session->employee().has_value());
    EXPECT_TRUE(snackIn(app.get()).startsWith(QStringLiteral("База восстановлена. Копия прежней: ")))
        << snackIn(app.get()).toStdString();
    for (const Employee& e : repo->allEmployees())
        EXPECT_NE(e.name(), QStringLiteral("После копии"));

    logInWith(QStringLiteral("2793"));
    page = open<SettingsView>(QStringLiteral("settings"));
    // The settings page then names the restored backup file.
    EXPECT_TRUE(
        child<QLabel>(page, QStringLiteral("liveCopyLine"))->text().contains(QFileInfo(good).fileName()));
}

TEST_F(AdministrationScreensTest, TheAuditViewerFiltersByActionEmployeeAndPeriod)
{
    const qint64 ivan = addEmployee(QStringLiteral("Иван"));
    // The cashier logs in once, so there is a login entry for him, and then the administrator logs
    // in.
    logInAs(ivan);
    logInWith(QStringLiteral("2793"));
    // Changing the cashier's permissions writes one permissions entry whose reason is his name.
    admin->saveEmployee(ivan, QStringLiteral("Иван"), {Permission::sell, Permission::returns}, {},
                        EmployeeRole::cashier);
    auto* page = open<SettingsView>(QStringLiteral("settings"));
    ASSERT_NE(page, nullptr);
    answers.push_back([&](QDialog* dialog) {
        auto* audit = qobject_cast<AuditLogDialog*>(dialog);
        const auto rows = [&] { return audit->model()->rowCount(); };
        EXPECT_GT(rows(), 0);
        audit->actionFilter()->setCurrentIndex(
            audit->actionFilter()->findText(QStringLiteral("Права сотрудников")));
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(audit->model()->entry(0).reason, QStringLiteral("Иван"));
        audit->actionFilter()->setCurrentIndex(audit->actionFilter()->findText(QStringLiteral("Скидки")));
        EXPECT_EQ(rows(), 0);
        // An empty result shows the empty-list label.
        EXPECT_TRUE(child<QLabel>(audit, QStringLiteral("auditEmpty"))->isVisibleTo(audit));
        audit->actionFilter()->setCurrentIndex(
            audit->actionFilter()->findText(QStringLiteral("Входы в программу")));
        audit->employeeFilter()->setCurrentIndex(audit->employeeFilter()->findText(QStringLiteral("Иван")));
        EXPECT_EQ(rows(), 1);
        // The cashier's login happened today, so yesterday shows nothing; day bounds come from the
        // fixed zone set in main.
        audit->periodFilter()->setCurrentIndex(audit->periodFilter()->findText(QStringLiteral("Вчера")));
        EXPECT_EQ(rows(), 0);
        audit->periodFilter()->setCurrentIndex(audit->periodFilter()->findText(QStringLiteral("Сегодня")));
        EXPECT_EQ(rows(), 1);
        return int(QDialog::Rejected);
    });
    page->openAuditLog();
    EXPECT_TRUE(answers.empty());
}

TEST_F(AdministrationScreensTest, TheFirstPinIsAskedToBeChangedAtEveryLoginUntilItIs)
{
    logInWith(QStringLiteral("2793"));
    // No answer is queued, so the handler rejects the prompt and the PIN stays as it was.
    EXPECT_EQ(pinPrompts, 1); // put off
    logInWith(QStringLiteral("2793"));
    EXPECT_EQ(pinPrompts, 2);

    QString proposed;
    answers.push_back([&](QDialog* dialog) {
        auto* prompt = qobject_cast<PinChangeDialog*>(dialog);
        type(prompt->pinField(), QStringLiteral("6024"));
        type(prompt->repeatField(), QStringLiteral("6025"));
        // A repeat that differs is refused with the mismatch sentence.
        prompt->save();
        EXPECT_EQ(snackIn(prompt), QStringLiteral("PIN-коды не совпадают"));
        // A proposed PIN fills both fields in the clear, so it can be learnt before it is saved.
        prompt->proposeButton()->click();
        proposed = prompt->pinField()->text();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(proposed).hasMatch());
        EXPECT_EQ(prompt->repeatField()->text(), proposed);
        EXPECT_EQ(prompt->pinField()->echoMode(), QLineEdit::Normal);
        prompt->save();
        return prompt->result();
    });
    logInWith(QStringLiteral("2793"));
    EXPECT_EQ(pinPrompts, 3);
    EXPECT_TRUE(answers.empty());

    // The proposed PIN now logs in the administrator without a prompt, and the old PIN no longer
    // logs anyone in.
    logInWith(proposed);
    EXPECT_TRUE(session->employee()->isAdmin());
    EXPECT_EQ(pinPrompts, 3);
    logInWith(QStringLiteral("2793"));
    EXPECT_FALSE(session->employee().has_value());
}

TEST_F(AdministrationScreensTest, ScreenshotsOfTheAdministrationScreens)
{
    addEmployee(QStringLiteral("Мария Кузнецова"), QStringLiteral("cashier"),
                QStringLiteral("sell,returns,cash"));
    addEmployee(QStringLiteral("Алексей Орлов"), QStringLiteral("cashier"),
                QStringLiteral("sell,stock_documents,view_reports"));
    logInWith(QStringLiteral("2793"));
    admin->saveShopRequisites({.shopName = QStringLiteral("Продукты у дома"),
                               .legalName = QStringLiteral("ИП Соколова Анна Викторовна"),
                               .inn = QStringLiteral("500100732259"),
                               .address = QStringLiteral("Московская обл., г. Химки, ул. Ленина, 12"),
                               .phone = QStringLiteral("+7 916 123-45-67"),
                               .receiptFooter = QStringLiteral("Спасибо за покупку!")});
    ReportScheduleForm schedule = admin->reportSchedule();
    schedule.recipients = QStringLiteral("anna@example.ru");
    admin->saveReportSchedule(schedule);
    // Backups stamped by the shop's clock, as they would be on the day they were made.
    const auto backupNow = [&] {
        QFile file(admin->createBackup());
        file.open(QIODevice::ReadWrite);
        file.setFileTime(clock->now(), QFileDevice::FileModificationTime);
    };
    backupNow();
    // The second backup is stamped 3 days and 6 hours later, 280800 seconds.
    clock->advanceSeconds(86400 * 3 + 3600 * 6);
    backupNow();
    printers->listed = QList<PrinterInfo>{
        {.url = QStringLiteral("ipp://shop/till"), .name = QStringLiteral("Касса-58"), .isDefault = true},
        {.url = QStringLiteral("ipp://shop/label"), .name = QStringLiteral("Этикетки Xprinter")}};
    PrinterSettings printer = admin->printerSettings();
    printer.printerUrl = QStringLiteral("ipp://shop/till");
    printer.printerName = QStringLiteral("Касса-58");
    admin->savePrinterSettings(printer);
    serveUpdate(QStringLiteral("2.2.0"), test::zipBytes({{QStringLiteral("vildo.exe"), "x"}}));
    updates->check();
    app->resize(1366, 768);

    auto* employees = open<QWidget>(QStringLiteral("employees"));
    shoot(app.get(), QStringLiteral("employees"));
    EmployeeDialog dialog(*admin, admin->employees().last(), employees);
    dialog.show();
    shoot(&dialog, QStringLiteral("employee-dialog"));
    dialog.close();

    auto* settings = open<SettingsView>(QStringLiteral("settings"));
    auto* scroll = child<QScrollArea>(settings, QStringLiteral("settingsScroll"));
    // Each section is scrolled into view and shot; chopped(4) drops "Card", so "printerCard"
    // becomes "settings-printer".
    for (const QString& card :
         {QStringLiteral("requisitesCard"), QStringLiteral("printerCard"), QStringLiteral("labelsCard"),
          QStringLiteral("updatesCard"),
          QStringLiteral("reportCard"), QStringLiteral("dataCard")}) {
        QWidget* section = child<QWidget>(settings, card);
        scroll->ensureWidgetVisible(section, 0, 0);
        shoot(app.get(), QStringLiteral("settings-") + card.chopped(4));
    }

    BackupsDialog backups(*admin, {}, settings);
    backups.resize(720, 520);
    backups.show();
    // The newest backup is chosen and verified, and its messages are dismissed before the shot.
    backups.choose(admin->backups().first().file.path);
    backups.verifyChosen();
    dismissMessages(&backups);
    shoot(&backups, QStringLiteral("backups"));
    backups.close();

    AuditLogDialog audit(*admin, settings);
    audit.resize(900, 560);
    audit.show();
    shoot(&audit, QStringLiteral("audit-log"));
}

TEST(AdministrationCompositionTest, TheSettingsPageFollowsTheProgramsOwnUpdateState)
{
    test::TempDir dir;
    DatabaseOptions options;
    options.homeFolder = dir.path(QStringLiteral("home"));
    options.initialAdminPin = QStringLiteral("2793");
    // The full composition on a temporary data folder, with 2793 as the first administrator PIN.
    const auto composition = Composition::build(dir.path(QStringLiteral("data")), options);
    ASSERT_NE(composition->app(), nullptr);
    const UpdateHooks& hooks = composition->administration()->hooks().updates;
    // Every update hook the settings page calls must be set.
    ASSERT_TRUE(hooks.check && hooks.install && hooks.watch && hooks.statusText);
    QCoreApplication::processEvents();
#ifdef Q_OS_WIN
    // The check at start runs once the window is up; this build names no update server.
    EXPECT_TRUE(composition->updates()->hasChecked());
    EXPECT_FALSE(composition->updates()->error().isEmpty());
#else
    // The system's packages bring new versions: nothing is checked and no download is offered.
    EXPECT_FALSE(composition->updates()->hasChecked());
    EXPECT_FALSE(hooks.offersDownload());
    EXPECT_EQ(hooks.statusText(), updatesComeWithTheSystemText());
#endif
    // On either platform the status the page shows is the update state's own.
    EXPECT_EQ(hooks.statusText(), composition->updates()->statusText());
}

TEST_F(AdministrationScreensTest, TheScaleSectionKeepsTheTemplatesAndTriesACodeAsShown)
{
    const qint64 olga = addEmployee(QStringLiteral("Ольга"), QStringLiteral("cashier"),
                                    QStringLiteral("sell,manage_settings,edit_products"));
    logInAs(olga);
    repo->saveProduct({.name = QStringLiteral("Сыр «Российский» весовой"), .unit = QStringLiteral("кг"),
                       .price = Money::fromMinor(34990), .scaleCode = QStringLiteral("123")});
    app->resize(1366, 768);
    auto* page = open<SettingsView>(QStringLiteral("settings"));
    ASSERT_NE(page, nullptr);
    auto* card = page->findChild<ScaleBarcodeCard*>();
    ASSERT_NE(card, nullptr);
    auto* result = child<QLabel>(card, QStringLiteral("scaleTryResult"));
    auto* tryField = child<QLineEdit>(card, QStringLiteral("scaleTryCode"));
    // The card starts with the default templates.
    EXPECT_EQ(card->shownTemplates(), scale_templates::defaults());

    // Prefix 22, then 00123 for scale code 123 and 00456 for 456 g, so 0,456 kg at the default
    // weight template.
    type(tryField, QStringLiteral("2200123004567"));
    EXPECT_EQ(result->text(), QStringLiteral("Код весов 123 — «Сыр «Российский» весовой», вес 0,456\u00A0кг"));

    // A second template for price labels, tried before it is saved, then kept.
    child<QPushButton>(card, QStringLiteral("scaleTemplateAdd"))->click();
    settle();
    const QList<QComboBox*> contents = card->findChildren<QComboBox*>(QStringLiteral("scaleContent"));
    ASSERT_EQ(contents.size(), 2);
    // Index 1 of the new template's content box is the price in kopecks.
    contents.last()->setCurrentIndex(1);
    const QList<QLineEdit*> prefixes = card->findChildren<QLineEdit*>(QStringLiteral("scalePrefix"));
    prefixes.last()->setText(QStringLiteral("23"));
    // Prefix 23, code 00123, then 15000 kopecks, that is 150,00 ₽, and 15000 / 34990 kg ≈ 0,429
    // kg. It is decoded before the new template is saved.
    tryField->setText(QStringLiteral("2300123150001"));
    EXPECT_EQ(result->text(),
              QStringLiteral("Код весов 123 — «Сыр «Российский» весовой», сумма 150,00\u00A0₽, это 0,429\u00A0кг"));
    shoot(card, QStringLiteral("settings-scale-barcodes"));
    child<QPushButton>(card, QStringLiteral("saveScaleTemplates"))->click();
    settle();
    EXPECT_EQ(repo->scaleTemplates(),
              (QList<ScaleTemplate>{{QStringLiteral("22"), 5, ScaleContent::weightGrams},
                                    {QStringLiteral("23"), 5, ScaleContent::priceKopecks}}));

    // A misread code and a clash of prefixes are told, and the clash is not saved.
    tryField->setText(QStringLiteral("2200123004561"));
    EXPECT_EQ(result->text(), QStringLiteral("Штрихкод 2200123004561 считан с ошибкой: неверная контрольная цифра"));
    // A second template with prefix 22 clashes; saving is refused, so the stored list keeps prefix
    // 23.
    card->findChildren<QLineEdit*>(QStringLiteral("scalePrefix")).last()->setText(QStringLiteral("22"));
    EXPECT_EQ(result->text(), QStringLiteral("Префикс 22 уже занят другим шаблоном весов"));
    child<QPushButton>(card, QStringLiteral("saveScaleTemplates"))->click();
    settle();
    EXPECT_EQ(repo->scaleTemplates().size(), 2);
    EXPECT_EQ(repo->scaleTemplates().last().prefix, QStringLiteral("23"));
}
