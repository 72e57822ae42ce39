#include "app/app.h"
#include "app/composition.h"
#include "app/startup_failure.h"
#include "data/db/migration_runner.h"
#include "data/db/sqlite.h"
#include "fixtures/refused_databases.h"
#include "fixtures/repository_fixture.h"
#include "ui/core/app_theme.h"
#include "ui/features/auth/login_view.h"
#include "ui/view_models/session_view_model.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

using namespace vildo;

namespace {

class ShellTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<SessionViewModel> session;
    std::unique_ptr<VildoApp> app;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        AppTheme::apply(*qApp);
        session = std::make_unique<SessionViewModel>(*repo);
        session->initialize();
        app = std::make_unique<VildoApp>(*session);
        app->resize(1300, 800);
        app->show();
        QApplication::setActiveWindow(app.get());
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        app.reset();
        session.reset();
    }

    QLineEdit* pin() { return app->loginView()->pinField(); }

    void typePin(const QString& digits)
    {
        pin()->clear();
        QTest::keyClicks(pin(), digits);
        QTest::keyClick(pin(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    QString snackText()
    {
        auto* label = app->findChild<QLabel*>(QStringLiteral("snackBarText"));
        return label ? label->text() : QString();
    }

    QStringList navigationLabels()
    {
        QStringList labels;
        auto* list = app->shell()->findChild<QListWidget*>(QStringLiteral("navigation"));
        for (int i = 0; list && i < list->count(); ++i)
            labels << list->item(i)->toolTip();
        return labels;
    }

    // Lets queued log-outs and deferred deletions run.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

} // namespace

TEST_F(ShellTest, PinFieldTakesSixDigitsAndNothingElse)
{
    QTest::keyClicks(pin(), QStringLiteral("12ab3-4567"));
    EXPECT_EQ(pin()->text(), QStringLiteral("123456"));
    EXPECT_EQ(pin()->echoMode(), QLineEdit::Password);
}

TEST_F(ShellTest, WrongPinIsShownAndTheFieldIsReadyAgain)
{
    typePin(QStringLiteral("0000"));
    EXPECT_EQ(app->currentScreen(), app->loginView());
    EXPECT_EQ(snackText(), QStringLiteral("Неверный PIN"));
    EXPECT_TRUE(pin()->text().isEmpty());
    EXPECT_TRUE(pin()->hasFocus());
}

TEST_F(ShellTest, InitialPinOpensTheShellAndLogOutReturnsToTheSameLoginScreen)
{
    LoginView* login = app->loginView();
    typePin(QStringLiteral("2793"));
    ASSERT_NE(app->shell(), nullptr);
    EXPECT_EQ(app->currentScreen(), app->shell());
    EXPECT_EQ(navigationLabels().size(), 11); // every page but the customers, which are off
    EXPECT_EQ(app->shell()->findChild<QLabel*>(QStringLiteral("employeeRole"))->text(), QStringLiteral("Администратор"));

    auto* logout = app->shell()->findChild<QToolButton*>(QStringLiteral("logoutButton"));
    ASSERT_NE(logout, nullptr);
    QTest::mouseClick(logout, Qt::LeftButton);
    settle();
    EXPECT_EQ(app->currentScreen(), login);
    EXPECT_EQ(app->loginView(), login);
    EXPECT_EQ(app->shell(), nullptr);
    EXPECT_FALSE(session->employee().has_value());
}

TEST_F(ShellTest, DestinationsFollowTheRights)
{
    addEmployee(QStringLiteral("Борис"), QStringLiteral("cashier"), QStringLiteral("sell"), QStringLiteral("1111"));
    addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"), QStringLiteral("nothing_known"),
                QStringLiteral("2222"));

    typePin(QStringLiteral("1111"));
    EXPECT_EQ(navigationLabels(), QStringList{QStringLiteral("Касса")});
    EXPECT_EQ(app->shell()->currentPage()->objectName(), QStringLiteral("page_pos"));
    session->logout();
    settle();

    typePin(QStringLiteral("2222"));
    auto* noRights = app->shell()->findChild<QLabel*>(QStringLiteral("noRightsLabel"));
    ASSERT_NE(noRights, nullptr);
    EXPECT_TRUE(noRights->isVisible());
    EXPECT_EQ(noRights->text(), QStringLiteral("Для сотрудника не назначены права"));
    EXPECT_TRUE(navigationLabels().isEmpty());
}

TEST_F(ShellTest, ThreeLayoutsByWidth)
{
    typePin(QStringLiteral("2793"));
    DesktopShell* shell = app->shell();
    struct Case
    {
        int width;
        DesktopShell::Layout layout;
        int panelWidth; // 0: no side panel
    };
    const Case cases[] = {
        {1300, DesktopShell::Layout::Wide, 232},
        {800, DesktopShell::Layout::Rail, 84},
        {700, DesktopShell::Layout::TopBar, 0},
    };
    for (const Case& c : cases) {
        app->resize(c.width, 800);
        QCoreApplication::processEvents();
        settle();
        EXPECT_EQ(shell->currentLayout(), c.layout) << c.width;
        auto* panel = shell->findChild<QWidget*>(QStringLiteral("sidePanel"));
        auto* topBar = shell->findChild<QWidget*>(QStringLiteral("topBar"));
        if (c.panelWidth) {
            ASSERT_NE(panel, nullptr) << c.width;
            EXPECT_EQ(panel->width(), c.panelWidth) << c.width;
            EXPECT_EQ(topBar, nullptr) << c.width;
        } else {
            EXPECT_EQ(panel, nullptr);
            ASSERT_NE(topBar, nullptr);
            EXPECT_TRUE(topBar->isVisible());
        }
    }

    // In the narrow window the drawer holds the navigation; choosing closes it.
    shell->openDrawer();
    auto* drawerList = shell->findChild<QListWidget*>(QStringLiteral("drawerNavigation"));
    ASSERT_NE(drawerList, nullptr);
    EXPECT_TRUE(drawerList->isVisible());
    QTest::mouseClick(drawerList->viewport(), Qt::LeftButton, {},
                      drawerList->visualItemRect(drawerList->item(1)).center());
    settle();
    EXPECT_EQ(shell->selectedIndex(), 1);
    EXPECT_FALSE(shell->findChild<QWidget*>(QStringLiteral("drawer"))->isVisible());
}

TEST_F(ShellTest, SwitchingCustomersOffFallsBackToTheFirstDestination)
{
    bool customers = true;
    DesktopShell::Hooks hooks;
    hooks.customersEnabled = [&customers] { return customers; };
    session->login(QStringLiteral("2793"));
    DesktopShell shell(*session, hooks);
    ASSERT_EQ(shell.destinations().size(), 12);
    shell.select(11);
    EXPECT_EQ(shell.destinations()[11].key, QStringLiteral("settings"));
    customers = false;
    shell.rebuild();
    EXPECT_EQ(shell.destinations().size(), 11);
    EXPECT_EQ(shell.selectedIndex(), 0);
}

TEST(StartupTest, RefusedDatabaseShowsTheFailureScreenAndStaysAsItWas)
{
    for (const auto& c : test::refusedDatabases()) {
        test::TempDir dir;
        const QString folder = dir.path(QStringLiteral("data"));
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("vildo.db"));
        c.write(path);
        const QByteArray bytes = test::fileBytes(path);

        DatabaseOptions options;
        options.homeFolder = dir.path(QStringLiteral("home"));
        const auto composition = Composition::build(folder, options);
        ASSERT_NE(composition->failure(), nullptr) << c.name;
        EXPECT_EQ(composition->app(), nullptr);
        EXPECT_EQ(composition->window(), composition->failure());
        auto* message = composition->failure()->findChild<QLabel*>(QStringLiteral("failureMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), c.message(folder)) << c.name;
        EXPECT_NE(composition->failure()->findChild<QWidget*>(QStringLiteral("detailsToggle")), nullptr);
        const QString details =
            composition->failure()->findChild<QPlainTextEdit*>(QStringLiteral("failureDetails"))->toPlainText();
        EXPECT_TRUE(details.contains(c.technical)) << c.name;

        EXPECT_EQ(test::fileBytes(path), bytes) << c.name;
        EXPECT_TRUE(QDir(QDir(folder).filePath(QStringLiteral("backups"))).entryList(QDir::Files).isEmpty()) << c.name;
    }
}

TEST_F(ShellTest, UpdateNoticeIsShownOncePerLogInToAnAdministrator)
{
    int asked = 0;
    DesktopShell::Hooks hooks;
    hooks.availableUpdate = [&asked] {
        ++asked;
        return QStringLiteral("1.4.0");
    };
    session->login(QStringLiteral("2793"));
    DesktopShell shell(*session, hooks);
    shell.resize(1300, 800);
    shell.show();
    settle();
    auto* text = shell.findChild<QLabel*>(QStringLiteral("snackBarText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Доступно обновление 1.4.0"));
    auto* open = shell.findChild<QAbstractButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("Открыть"));
    QTest::mouseClick(open, Qt::LeftButton);
    settle();
    EXPECT_EQ(shell.selectedIndex(), shell.destinations().size() - 1);

    shell.rebuild();
    settle();
    EXPECT_EQ(asked, 1);

    // A cashier is never told.
    addEmployee(QStringLiteral("Борис"), QStringLiteral("cashier"), QStringLiteral("sell"), QStringLiteral("1111"));
    session->logout();
    session->login(QStringLiteral("1111"));
    DesktopShell cashierShell(*session, hooks);
    settle();
    EXPECT_EQ(asked, 1);
}

TEST_F(ShellTest, ScreenshotsForPeopleToLookAt)
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    EXPECT_TRUE(app->grab().save(QDir(folder).filePath(QStringLiteral("login.png"))));
    typePin(QStringLiteral("2793"));
    for (int width : {1300, 800, 700}) {
        app->resize(width, 800);
        settle();
        EXPECT_TRUE(app->grab().save(QDir(folder).filePath(QStringLiteral("shell-%1.png").arg(width))));
    }
}
