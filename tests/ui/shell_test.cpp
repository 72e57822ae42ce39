/*
 * Drives the login screen, the desktop shell and the start-up failure screen through Qt Test, and
 * checks what a user would see and reach. The ShellTest fixture builds a session view model over
 * the repository fixture's repo, then an app window over that session, shows it and makes it the
 * active window so that key shortcuts arrive. Tests either go through the window's login screen
 * with typePin, or build a DesktopShell directly from a logged-in session and Hooks that replace
 * page factories, read-on-show callbacks, the customers switch and the update check. Most checks
 * run settle first, because log-outs, layout switches and page reads finish only after queued
 * events and deferred deletions have run.
 */
#include "app/app.h"
#include "app/composition.h"
#include "app/startup_failure.h"
#include "core/errors.h"
#include "data/db/migration_runner.h"
#include "data/db/sqlite.h"
#include "domain/org/login_lockout.h"
#include "fixtures/refused_databases.h"
#include "fixtures/repository_fixture.h"
#include "ui/core/app_theme.h"
#include "ui/core/icons.h"
#include "ui/core/snack_bar.h"
#include "ui/features/auth/login_view.h"
#include "ui/features/shell/navigation_list.h"
#include "ui/features/shell/shown_page.h"
#include "ui/view_models/session_view_model.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QWindow>

using namespace vildo;

namespace {

// Fixture for window-level tests: each test starts on the login screen of a shown, active 1300×800
// window, which is the Wide case of ThreeLayoutsByWidth.
class ShellTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<SessionViewModel> session;
    // Built from *session, so TearDown destroys it before the session.
    std::unique_ptr<VildoApp> app;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        // Applied before any widget is built; later checks compare pixels, colours and fonts
        // against AppTheme's values.
        AppTheme::apply(*qApp);
        session = std::make_unique<SessionViewModel>(*repo);
        // Initialised before the window is built, so the login screen starts from the session's
        // current state.
        session->initialize();
        app = std::make_unique<VildoApp>(*session);
        app->resize(1300, 800);
        app->show();
        // Shortcuts go to the focus window, which the offscreen platform sets only when asked.
        app->windowHandle()->requestActivate();
        // Set as well as requested, so QApplication::activeWindow() names this window;
        // CtrlDigitOpensTheDestinationInThatPlace checks this after log-in.
        QApplication::setActiveWindow(app.get());
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // Reverse of construction order: the window goes first, then the session it was built on.
        app.reset();
        session.reset();
    }

    QLineEdit* pin() { return app->loginView()->pinField(); }

    // Submits a PIN the way a user does. It clears first, so digits left over from an earlier try
    // are not prepended, then presses Return and processes events so the switch to the shell, or
    // the error, has happened on return.
    void typePin(const QString& digits)
    {
        pin()->clear();
        QTest::keyClicks(pin(), digits);
        QTest::keyClick(pin(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    QString snackText()
    {
        // Without the label an empty string comes back, so "no snack bar" and "snack bar with no
        // text" compare the same.
        auto* label = app->findChild<QLabel*>(QStringLiteral("snackBarText"));
        return label ? label->text() : QString();
    }

    QStringList navigationLabels()
    {
        QStringList labels;
        auto* list = app->shell()->findChild<QListWidget*>(QStringLiteral("navigation"));
        // A missing list gives an empty result, which DestinationsFollowTheRights relies on for an
        // employee without rights.
        for (int i = 0; list && i < list->count(); ++i)
            labels << list->item(i)->text();
        return labels;
    }

    // Lets queued log-outs and deferred deletions run.
    static void settle()
    {
        // Three rounds, because handling a posted event, for example a log-out, can post further
        // deletions. processEvents alone does not deliver deferred deletes outside an event loop,
        // so sendPostedEvents forces them.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

// A page that counts how often the shell told it that it came on screen.
class CountingPage : public QLabel, public ShownPage
{
public:
    using QLabel::QLabel;
    // Called by the shell through ShownPage; reads counts how often the page was told it is on
    // screen.
    void pageShown() override { ++reads; }
    int reads = 0;
};

} // namespace

TEST_F(ShellTest, PinFieldTakesSixDigitsAndNothingElse)
{
    // Letters and the dash are dropped, and of the digits 1234567 only the first six fit, giving
    // 123456.
    QTest::keyClicks(pin(), QStringLiteral("12ab3-4567"));
    EXPECT_EQ(pin()->text(), QStringLiteral("123456"));
    EXPECT_EQ(pin()->echoMode(), QLineEdit::Password);
}

TEST_F(ShellTest, WrongPinIsShownAndTheFieldIsReadyAgain)
{
    // Fewer digits than the field takes; this PIN is not the administrator's, so it is refused.
    typePin(QStringLiteral("0000"));
    EXPECT_EQ(app->currentScreen(), app->loginView());
    EXPECT_EQ(snackText(), QStringLiteral("Неверный PIN"));
    EXPECT_TRUE(pin()->text().isEmpty());
    EXPECT_TRUE(pin()->hasFocus());
    // The mistake is not carried over into the shell.
    typePin(QStringLiteral("2793"));
    EXPECT_EQ(app->currentScreen(), app->shell());
    // The wrong-PIN message from before is gone once the shell shows.
    EXPECT_EQ(snackText(), QString());
}

TEST_F(ShellTest, InitialPinOpensTheShellAndLogOutReturnsToTheSameLoginScreen)
{
    LoginView* login = app->loginView();
    typePin(QStringLiteral("2793"));
    ASSERT_NE(app->shell(), nullptr);
    EXPECT_EQ(app->currentScreen(), app->shell());
    // The 12 destinations of SwitchingCustomersOffFallsBackToTheFirstDestination, less the
    // customers page.
    EXPECT_EQ(navigationLabels().size(), 11); // every page but the customers, which are off
    EXPECT_EQ(app->shell()->findChild<QLabel*>(QStringLiteral("employeeRole"))->text(),
              QStringLiteral("Администратор"));

    auto* logout = app->shell()->findChild<QToolButton*>(QStringLiteral("logoutButton"));
    ASSERT_NE(logout, nullptr);
    QTest::mouseClick(logout, Qt::LeftButton);
    // The log-out is processed through queued events and the shell is deleted later, so the checks
    // below need settle.
    settle();
    EXPECT_EQ(app->currentScreen(), login);
    // The same LoginView object is reused after log-out, while the shell is destroyed.
    EXPECT_EQ(app->loginView(), login);
    EXPECT_EQ(app->shell(), nullptr);
    EXPECT_FALSE(session->employee().has_value());
}

TEST_F(ShellTest, DestinationsFollowTheRights)
{
    // addEmployee takes name, role, a comma-separated rights list and PIN. The right "sell" alone
    // yields only the cash desk page.
    addEmployee(QStringLiteral("Борис"), QStringLiteral("cashier"), QStringLiteral("sell"),
                QStringLiteral("1111"));
    // A right the program does not know grants no destination.
    addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"), QStringLiteral("nothing_known"),
                QStringLiteral("2222"));

    typePin(QStringLiteral("1111"));
    EXPECT_EQ(navigationLabels(), QStringList{QStringLiteral("Касса")});
    // With a single destination, that page opens at once.
    EXPECT_EQ(app->shell()->currentPage()->objectName(), QStringLiteral("page_pos"));
    session->logout();
    settle();

    typePin(QStringLiteral("2222"));
    // The employee without rights sees this label instead of a navigation list.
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
    // Expected layout per window width, at 800 px high. 1300 gives Wide with a 232 px side panel,
    // 800 gives Rail with an 84 px panel, and 700 gives TopBar with a top bar and no side panel.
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
        // A layout switch can replace widgets with deferred deletion, so the old panel or top bar
        // must be gone before the findChild calls.
        settle();
        EXPECT_EQ(shell->currentLayout(), c.layout) << c.width;
        auto* panel = shell->findChild<QWidget*>(QStringLiteral("sidePanel"));
        auto* topBar = shell->findChild<QWidget*>(QStringLiteral("topBar"));
        // A non-zero panel width means a side panel of that width and no top bar. Zero means the
        // reverse.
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
    // Clicks the centre of the second drawer row, in viewport coordinates.
    QTest::mouseClick(drawerList->viewport(), Qt::LeftButton, {},
                      drawerList->visualItemRect(drawerList->item(1)).center());
    settle();
    EXPECT_EQ(shell->selectedIndex(), 1);
    // Choosing a destination also hides the drawer.
    EXPECT_FALSE(shell->findChild<QWidget*>(QStringLiteral("drawer"))->isVisible());
}

TEST_F(ShellTest, SwitchingCustomersOffFallsBackToTheFirstDestination)
{
    bool customers = true;
    DesktopShell::Hooks hooks;
    // Captures the flag by reference, so each rebuild reads its value at that moment.
    hooks.customersEnabled = [&customers] { return customers; };
    // The shell is built for the employee logged in at construction time, so the log-in comes
    // first.
    session->login(QStringLiteral("2793"));
    DesktopShell shell(*session, hooks);
    ASSERT_EQ(shell.destinations().size(), 12);
    shell.selectKey(QStringLiteral("customers"));
    EXPECT_EQ(shell.currentPage()->objectName(), QStringLiteral("page_customers"));
    customers = false;
    // The open customers page is no longer allowed, so selection falls back to index 0, the
    // dashboard.
    shell.rebuild();
    EXPECT_EQ(shell.destinations().size(), 11);
    EXPECT_EQ(shell.selectedIndex(), 0);
    EXPECT_EQ(shell.currentPage()->objectName(), QStringLiteral("page_dashboard"));

    // A page that is still allowed stays open although it moved up the list.
    customers = true;
    shell.rebuild();
    // With customers on, settings is last at index 11. Turning customers off moves it up to index
    // 10 while its key stays selected.
    shell.selectKey(QStringLiteral("settings"));
    customers = false;
    shell.rebuild();
    EXPECT_EQ(shell.selectedKey(), QStringLiteral("settings"));
    EXPECT_EQ(shell.selectedIndex(), 10);
    EXPECT_EQ(shell.currentPage()->objectName(), QStringLiteral("page_settings"));
}

TEST_F(ShellTest, PagesComeFromTheirKeysFactory)
{
    int built = 0;
    DesktopShell::Hooks hooks;
    // A factory takes the parent and returns the page widget, here a plain label that counts each
    // build.
    hooks.pages.insert(QStringLiteral("pos"), [&built](QWidget* parent) {
        ++built;
        return new QLabel(QStringLiteral("касса"), parent);
    });
    session->login(QStringLiteral("2793"));
    DesktopShell shell(*session, hooks);
    shell.selectKey(QStringLiteral("pos"));
    ASSERT_NE(qobject_cast<QLabel*>(shell.currentPage()), nullptr);
    // The shell names each page "page_" followed by its key, whether the page comes from a factory
    // or not.
    EXPECT_EQ(shell.currentPage()->objectName(), QStringLiteral("page_pos"));
    shell.selectKey(QStringLiteral("products"));
    shell.selectKey(QStringLiteral("pos"));
    // Leaving pos for products and coming back builds nothing new.
    EXPECT_EQ(built, 1) << "a page is built once and kept";
    // An unknown key is ignored and the selection stays where it was.
    shell.selectKey(QStringLiteral("no_such_page"));
    EXPECT_EQ(shell.selectedKey(), QStringLiteral("pos"));
}

TEST_F(ShellTest, APageReadsEachTimeItComesOnScreenAndNeverWhileAnotherOneShows)
{
    QHash<QString, CountingPage*> built;
    DesktopShell::Hooks hooks;
    // Only these three pages are CountingPages. Every other page comes from the shell's own
    // factories.
    for (const QString& key : {QStringLiteral("dashboard"), QStringLiteral("pos"), QStringLiteral("stock")}) {
        hooks.pages.insert(key, [&built, key](QWidget* parent) {
            auto* page = new CountingPage(key, parent);
            built.insert(key, page);
            return page;
        });
    }
    int productsRead = 0;
    // The second read of products throws, to show how a failed read reaches the user.
    hooks.readOnShow.insert(QStringLiteral("products"), [&productsRead] {
        if (++productsRead == 2)
            throw UserError(QStringLiteral("Не удалось прочитать товары"));
    });
    // Pages never built count as zero reads.
    const auto reads = [&built](const char* key) {
        const QString name = QString::fromLatin1(key);
        return built.contains(name) ? built[name]->reads : 0;
    };
    session->login(QStringLiteral("2793"));
    DesktopShell shell(*session, hooks);
    shell.resize(1300, 800);
    shell.show();
    // pageShown is deferred: show() alone has not told the dashboard yet.
    EXPECT_EQ(reads("dashboard"), 0) << "not before the page's first frame";
    settle();
    EXPECT_EQ(reads("dashboard"), 1);

    // Passed on the way within one turn: only the page left showing reads.
    shell.selectKey(QStringLiteral("pos"));
    shell.selectKey(QStringLiteral("stock"));
    settle();
    EXPECT_EQ(reads("pos"), 0);
    EXPECT_EQ(reads("stock"), 1);

    // The session notifies on every shift: a rebuild that keeps the page reads nothing. Opening it does.
    shell.rebuild();
    settle();
    EXPECT_EQ(reads("stock"), 1);
    // Selecting the page already shown counts as opening it, so it reads again.
    shell.selectKey(QStringLiteral("stock"));
    settle();
    EXPECT_EQ(reads("stock"), 2);
    shell.selectKey(QStringLiteral("dashboard"));
    settle();
    EXPECT_EQ(reads("dashboard"), 2);
    EXPECT_EQ(reads("stock"), 2);

    // A page that reads nothing itself has its state read for it; a failed read is said on the page.
    shell.selectKey(QStringLiteral("products"));
    settle();
    EXPECT_EQ(productsRead, 1);
    shell.selectKey(QStringLiteral("products"));
    settle();
    // The second read throws UserError, and the shell shows its message in its own snack bar
    // rather than passing it on.
    EXPECT_EQ(productsRead, 2);
    auto* snack = shell.findChild<QLabel*>(QStringLiteral("snackBarText"));
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("Не удалось прочитать товары"));

    // Logged out before the turn is over: nothing is read for nobody.
    shell.selectKey(QStringLiteral("stock"));
    session->logout();
    settle();
    EXPECT_EQ(reads("stock"), 2);
}

TEST_F(ShellTest, CtrlDigitOpensTheDestinationInThatPlace)
{
    // Five destinations: Сводка, Касса, Склад, Остатки, Отчёты.
    addEmployee(QStringLiteral("Галина"), QStringLiteral("cashier"),
                QStringLiteral("sell,stock_documents,view_reports"), QStringLiteral("3333"));
    // With rights sell, stock_documents and view_reports the list holds five destinations; the
    // comment above names them.
    typePin(QStringLiteral("3333"));
    // Building the shell shows no window of its own, so the shortcuts still reach this one.
    EXPECT_EQ(QApplication::activeWindow(), app.get());
    DesktopShell* shell = app->shell();
    ASSERT_EQ(navigationLabels(),
              (QStringList{QStringLiteral("Сводка"), QStringLiteral("Касса"), QStringLiteral("Склад"),
                           QStringLiteral("Остатки"), QStringLiteral("Отчёты")}));
    struct Case
    {
        Qt::Key key;
        const char* page; // the page showing afterwards
    };
    // Digit N opens destination N. Ctrl+3 opens the third, page_documents. Ctrl+6 and Ctrl+9 are
    // past the five destinations and leave reports open. Ctrl+1 returns to the dashboard.
    const Case cases[] = {
        {Qt::Key_3, "page_documents"}, {Qt::Key_5, "page_reports"},
        {Qt::Key_6, "page_reports"}, // no sixth destination: nothing changes
        {Qt::Key_9, "page_reports"},   {Qt::Key_1, "page_dashboard"},
    };
    for (const Case& c : cases) {
        // Sent to the window rather than the list, so the shortcuts must work window-wide.
        QTest::keyClick(app.get(), c.key, Qt::ControlModifier);
        settle();
        // Qt's digit keys are consecutive, so subtracting Qt::Key_0 prints the digit pressed.
        EXPECT_EQ(shell->currentPage()->objectName(), QString::fromLatin1(c.page)) << c.key - Qt::Key_0;
    }
    auto* list = shell->findChild<QListWidget*>(QStringLiteral("navigation"));
    ASSERT_NE(list, nullptr);
    // The tooltip repeats the label and adds the shortcut for that place.
    EXPECT_EQ(list->item(2)->toolTip(), QStringLiteral("Склад (Ctrl+3)"));
}

TEST_F(ShellTest, NavigationTakesTheKeyboard)
{
    typePin(QStringLiteral("2793"));
    DesktopShell* shell = app->shell();
    // The Wide and Rail layouts both use a NavigationList named "navigation".
    for (int width : {1300, 800}) {
        app->resize(width, 800);
        settle();
        auto* list = shell->findChild<NavigationList*>(QStringLiteral("navigation"));
        ASSERT_NE(list, nullptr);
        // Opens the first destination, so the Down and Up steps below start from row 0.
        shell->select(0);
        // Tab reaches the list from wherever the focus is.
        bool reached = false;
        // At most 12 Tab presses to reach the list. If nothing has focus yet, the first press goes
        // to the window.
        for (int i = 0; i < 12 && !reached; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : app.get(),
                            Qt::Key_Tab);
            reached = list->hasFocus();
        }
        ASSERT_TRUE(reached) << width;
        // The arrows move the focus mark only; Enter opens.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(shell->selectedIndex(), 0) << width;
        // Return opens the marked row. In the administrator's list row 2 is products, and the
        // list's selection follows.
        QTest::keyClick(list, Qt::Key_Return);
        settle();
        EXPECT_EQ(shell->selectedIndex(), 2) << width;
        EXPECT_EQ(shell->currentPage()->objectName(), QStringLiteral("page_products")) << width;
        EXPECT_EQ(list->selectedRow(), 2) << width;
        // Up marks row 1 and Space opens it, like Return.
        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_EQ(shell->selectedIndex(), 1) << width;
    }
}

TEST_F(ShellTest, RailShowsCentredIconsOnlyAndKeepsEveryDestinationInSight)
{
    typePin(QStringLiteral("2793"));
    // Heights down to the window's least height; every row must still fit without scrolling.
    for (int height : {768, 600, VildoApp::minimumWindowSize.height()}) {
        app->resize(800, height);
        settle();
        auto* list = app->shell()->findChild<NavigationList*>(QStringLiteral("navigation"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->form(), NavigationList::Form::Rail);
        ASSERT_GE(list->count(), 11);
        EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << height;
        for (int row = 0; row < list->count(); ++row) {
            EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(row))))
                << height << " " << row;
            // The label lives in the tooltip only.
            EXPECT_TRUE(list->item(row)->toolTip().startsWith(list->item(row)->text())) << row;
        }
        EXPECT_EQ(list->item(list->count() - 1)->text(), QStringLiteral("Настройки"));

        // The selected destination: a pill in the container colour with the icon in the primary colour
        // inside it, both about the list's middle, and nothing written beside or under them.
        const QImage image = list->viewport()->grab().toImage();
        const QRect first = list->visualItemRect(list->item(0));
        QRect pill;
        QRect ink;
        for (int y = first.top(); y <= first.bottom(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixelColor(x, y).rgb();
                if (pixel == AppTheme::primaryContainer().rgb())
                    pill |= QRect(x, y, 1, 1);
                else if (pixel == AppTheme::primary().rgb())
                    ink |= QRect(x, y, 1, 1);
            }
        }
        ASSERT_FALSE(pill.isEmpty()) << "no selection drawn at " << height;
        ASSERT_FALSE(ink.isEmpty()) << "no icon drawn at " << height;
        // Primary-coloured pixels outside the pill would widen ink past it.
        EXPECT_TRUE(pill.contains(ink)) << "something drawn outside the pill at " << height;
        // For an image w pixels wide the centre is at (w−1)/2, e.g. 41.5 for 84 px. Each
        // rectangle's centre may be off by at most 1.5 px.
        const double middle = (image.width() - 1) / 2.0;
        for (const QRect& part : {pill, ink})
            EXPECT_LE(std::abs((part.left() + part.right()) / 2.0 - middle), 1.5) << height;
    }
}

TEST_F(ShellTest, EmployeeLineShowsTheRoleOnlyWhenTheNameDoesNotSayIt)
{
    addEmployee(QStringLiteral("Борис"), QStringLiteral("cashier"), QStringLiteral("sell"),
                QStringLiteral("1111"));
    struct Case
    {
        const char* pin;
        bool roleShown;
        const char* role;
    };
    // For the administrator the role label carries its text but stays hidden. For the added
    // cashier it is shown.
    for (const Case& c : {Case{"2793", false, "Администратор"}, Case{"1111", true, "Кассир"}}) {
        typePin(QString::fromLatin1(c.pin));
        auto* role = app->shell()->findChild<QLabel*>(QStringLiteral("employeeRole"));
        ASSERT_NE(role, nullptr);
        EXPECT_EQ(role->text(), QString::fromUtf8(c.role));
        EXPECT_EQ(role->isVisible(), c.roleShown) << c.pin;
        session->logout();
        settle();
    }
}

TEST_F(ShellTest, DividersUseTheLightOutline)
{
    typePin(QStringLiteral("2793"));
    for (int width : {1300, 700}) {
        app->resize(width, 800);
        settle();
        // Only frames flagged with a true "divider" property and currently visible are checked,
        // and each width must have at least one.
        const QList<QFrame*> dividers = app->shell()->findChildren<QFrame*>();
        int checked = 0;
        for (QFrame* frame : dividers) {
            if (!frame->property("divider").toBool() || !frame->isVisible())
                continue;
            const QImage image = frame->grab().toImage();
            // The middle pixel of each divider, compared as a #rrggbb name.
            EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2).name(),
                      AppTheme::outlineVariant().name())
                << width;
            ++checked;
        }
        EXPECT_GT(checked, 0) << width;
    }
}

TEST_F(ShellTest, LockOutIsCountedDownOnTheCardAndTheButtonWaits)
{
    // LoginLockout::freeAttempts wrong PINs in a row start a lock.
    for (int i = 0; i < LoginLockout::freeAttempts; ++i)
        typePin(QStringLiteral("0000"));
    LoginView* login = app->loginView();
    const QString prefix = QStringLiteral("Слишком много неверных PIN — повторите через ");
    struct Step
    {
        int advance;
        bool locked;
        const char* wait;
    };
    // advance values add up on the fixture's clock. After 0 s, 30 s remain; after 12 s in all, 18
    // s remain; after 29 s, 1 s remains; after 30 s the lock is over. The number and "с" are
    // joined by a no-break space.
    const Step steps[] = {
        {0, true, "30\u00A0с"},
        {12, true, "18\u00A0с"},
        {17, true, "1\u00A0с"},
        {1, false, ""},
    };
    for (const Step& step : steps) {
        clock->advanceSeconds(step.advance);
        // Called directly after moving the fixture clock, instead of waiting for the view's own
        // timing.
        login->refreshLockout();
        EXPECT_EQ(login->loginButton()->isEnabled(), !step.locked) << step.advance;
        EXPECT_EQ(login->lockoutLabel()->isVisible(), step.locked) << step.advance;
        if (step.locked) {
            EXPECT_EQ(login->lockoutLabel()->text(), prefix + QString::fromUtf8(step.wait));
        }
    }
    // The correct PIN is accepted once the lock has run out.
    typePin(QStringLiteral("2793"));
    EXPECT_EQ(app->currentScreen(), app->shell());
}

TEST_F(ShellTest, LoginCardIsAtMost420Wide)
{
    for (int width : {1366, 700, 640}) {
        app->resize(width, 768);
        settle();
        auto* card = app->loginView()->findChild<QWidget*>(QStringLiteral("loginCard"));
        // At 1366, 700 and 640 px wide the card is exactly 420 wide and its centre lies within 2
        // px of the window's middle.
        EXPECT_EQ(card->width(), 420) << width;
        EXPECT_LE(std::abs(card->mapTo(app.get(), card->rect().center()).x() - width / 2), 2) << width;
    }
}

TEST_F(ShellTest, ALockOutFromAnEarlierRunIsShownAtOnce)
{
    // Wrong PINs go straight to the repository, without any window, and each throws UserError.
    for (int i = 0; i < LoginLockout::freeAttempts; ++i)
        EXPECT_THROW(repo->login(QStringLiteral("0000")), UserError);
    // A new session and window over the same repository stand for a restart; the lock shows as
    // soon as the window appears.
    SessionViewModel restarted(*repo);
    restarted.initialize();
    VildoApp window(restarted);
    window.show();
    settle();
    EXPECT_FALSE(window.loginView()->loginButton()->isEnabled());
    EXPECT_TRUE(window.loginView()->lockoutLabel()->isVisible());
}

TEST(LoginFontTest, LoginScreenIsBuiltInTheThemesTypeface)
{
    // Whatever the toolkit chose before start-up, every text of the login card is in the program's face.
    QApplication::setFont(QFont(QStringLiteral("Liberation Serif"), 11));
    qApp->setStyleSheet({});
    test::TempDir dir;
    DatabaseOptions options;
    options.homeFolder = dir.path(QStringLiteral("home"));
    options.initialAdminPin = QStringLiteral("2793");
    // Builds the whole program over a temporary data folder; initialAdminPin sets the
    // administrator's PIN.
    const auto composition = Composition::build(dir.path(QStringLiteral("data")), options);
    ASSERT_NE(composition->app(), nullptr);
    LoginView* login = composition->app()->loginView();
    composition->app()->show();
    QCoreApplication::processEvents();
    const QString family = AppTheme::fontFamily();
    EXPECT_EQ(family, QStringLiteral("PT Sans"));
    int checked = 0;
    for (QWidget* widget : login->findChildren<QWidget*>()) {
        // Only labels, line edits and push buttons count, and at least five of them must be found.
        if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QLineEdit*>(widget) &&
            !qobject_cast<QPushButton*>(widget))
            continue;
        EXPECT_EQ(widget->font().family(), family)
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
        ++checked;
    }
    EXPECT_GE(checked, 5);
    // The heading and the PIN digits come from the type scale, not from the body size.
    EXPECT_EQ(login->findChild<QLabel*>(QStringLiteral("loginHeading"))->font().pointSize(),
              AppTheme::font(AppTheme::TextStyle::Title).pointSize());
    EXPECT_EQ(login->pinField()->font().pointSize(), AppTheme::font(AppTheme::TextStyle::Title).pointSize());
}

TEST(WindowPlacementTest, FirstWindowTakesTheScreen)
{
    // Available areas: a laptop with a task bar, a full HD screen, a second screen to the right, a large
    // screen, and one smaller than the program can be.
    const QRect areas[] = {
        {0, 0, 1366, 728}, {0, 0, 1920, 1040}, {1920, 0, 1600, 860}, {0, 0, 3840, 2120}, {0, 0, 600, 400}};
    for (const QRect& available : areas) {
        SCOPED_TRACE(available.width());
        const auto placement = VildoApp::firstPlacement(available);
        EXPECT_TRUE(placement.maximised);
        // Restored down, it still covers most of the screen, centred, never below the least size.
        const QRect normal = placement.geometry;
        EXPECT_LE(std::abs(normal.center().x() - available.center().x()), 1);
        EXPECT_LE(std::abs(normal.center().y() - available.center().y()), 1);
        // Width at least the larger of the least width and 85% of the area, in integer arithmetic.
        // For 1366×728 that is 1161 wide and 618 high unless the least size is larger.
        EXPECT_GE(normal.width(),
                  std::max(VildoApp::minimumWindowSize.width(), available.width() * 85 / 100));
        EXPECT_GE(normal.height(),
                  std::max(VildoApp::minimumWindowSize.height(), available.height() * 85 / 100));
        // Only an area at least as wide as the window's least width must contain the restored
        // geometry.
        if (available.width() >= VildoApp::minimumWindowSize.width())
            EXPECT_TRUE(available.contains(normal));
    }
}

TEST_F(ShellTest, WindowReopensWhereItWasClosed)
{
    // Settings file in the fixture's temporary folder, shared by both windows.
    QSettings store(dir.path(QStringLiteral("window.ini")), QSettings::IniFormat);
    {
        // The block scope destroys the first window after close(), before the second one reads the
        // store.
        VildoApp first(*session);
        first.showPlaced(&store);
        QCoreApplication::processEvents();
        // Restored to normal before moving, so 40,30 700×500 is the geometry kept on close.
        first.showNormal();
        first.setGeometry(40, 30, 700, 500);
        QCoreApplication::processEvents();
        first.close();
    }
    VildoApp second(*session);
    second.showPlaced(&store);
    QCoreApplication::processEvents();
    // The second window comes back at exactly the geometry the first had on close.
    EXPECT_EQ(second.geometry(), QRect(40, 30, 700, 500));
    EXPECT_FALSE(second.windowIcon().isNull());
    EXPECT_GE(second.minimumWidth(), VildoApp::minimumWindowSize.width());
}

TEST(StartupTest, RefusedDatabaseShowsTheFailureScreenAndStaysAsItWas)
{
    // Each entry from the fixture writes one kind of database file that start-up must refuse, with
    // the expected message and technical text.
    for (const auto& c : test::refusedDatabases()) {
        test::TempDir dir;
        const QString folder = dir.path(QStringLiteral("data"));
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("vildo.db"));
        c.write(path);
        // Bytes read before start-up, to prove later that the file was not touched.
        const QByteArray bytes = test::fileBytes(path);

        DatabaseOptions options;
        options.homeFolder = dir.path(QStringLiteral("home"));
        const auto composition = Composition::build(folder, options);
        ASSERT_NE(composition->failure(), nullptr) << c.name;
        EXPECT_EQ(composition->app(), nullptr);
        // On refusal the failure screen is the program's window and no app window is built.
        EXPECT_EQ(composition->window(), composition->failure());
        auto* message = composition->failure()->findChild<QLabel*>(QStringLiteral("failureMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), c.message(folder)) << c.name;
        EXPECT_NE(composition->failure()->findChild<QWidget*>(QStringLiteral("detailsToggle")), nullptr);
        const QString details =
            composition->failure()->findChild<QPlainTextEdit*>(QStringLiteral("failureDetails"))->toPlainText();
        // The technical text sits in the details box behind the toggle, apart from the user-facing
        // message.
        EXPECT_TRUE(details.contains(c.technical)) << c.name;

        EXPECT_EQ(test::fileBytes(path), bytes) << c.name;
        // No file is written to a backups folder; a folder that does not exist also gives an empty
        // list.
        EXPECT_TRUE(QDir(QDir(folder).filePath(QStringLiteral("backups"))).entryList(QDir::Files).isEmpty())
            << c.name;
    }
}

TEST_F(ShellTest, UpdateNoticeIsShownOncePerLogInToAnAdministrator)
{
    int asked = 0;
    DesktopShell::Hooks hooks;
    // Counts how often the shell asks for an available update.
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
    // The action opens the last destination;
    // RailShowsCentredIconsOnlyAndKeepsEveryDestinationInSight shows that it is settings.
    QTest::mouseClick(open, Qt::LeftButton);
    settle();
    EXPECT_EQ(shell.selectedIndex(), shell.destinations().size() - 1);

    // A rebuild within the same log-in does not ask again.
    shell.rebuild();
    settle();
    EXPECT_EQ(asked, 1);

    // A cashier is never told.
    addEmployee(QStringLiteral("Борис"), QStringLiteral("cashier"), QStringLiteral("sell"),
                QStringLiteral("1111"));
    session->logout();
    session->login(QStringLiteral("1111"));
    // A shell for a cashier never calls the hook, so the count stays at 1.
    DesktopShell cashierShell(*session, hooks);
    settle();
    EXPECT_EQ(asked, 1);
}

TEST_F(ShellTest, ScreenshotsForPeopleToLookAt)
{
    // Written into the build folder only, for people to look at the screens without running the program.
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    // Each picture is taken after settle, so pending layout changes and deletions are in it; a
    // failed save fails the test.
    const auto save = [&](const QString& name) {
        settle();
        EXPECT_TRUE(app->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))))
            << name.toStdString();
    };
    app->resize(1366, 768);
    save(QStringLiteral("login"));
    for (int i = 0; i < LoginLockout::freeAttempts; ++i)
        typePin(QStringLiteral("0000"));
    save(QStringLiteral("login-locked"));
    // Moving the clock by the first lock's length and refreshing ends the lock, so the correct PIN
    // below is accepted.
    clock->advanceSeconds(LoginLockout::firstLockSeconds);
    app->loginView()->refreshLockout();

    typePin(QStringLiteral("2793"));
    // One picture per layout: Wide at 1366, Rail at 800 and TopBar at 700, then the drawer at 700.
    for (int width : {1366, 800, 700}) {
        app->resize(width, 768);
        save(QStringLiteral("shell-%1").arg(width));
    }
    app->shell()->openDrawer();
    save(QStringLiteral("shell-700-drawer"));

    // A cashier's rail and a message at the narrowest width.
    session->logout();
    // A long name and four rights give a fuller rail and employee line.
    addEmployee(QStringLiteral("Борис Петрович Сидоренко"), QStringLiteral("cashier"),
                QStringLiteral("sell,returns,stock_documents,view_reports"), QStringLiteral("1111"));
    app->resize(1366, 768);
    typePin(QStringLiteral("1111"));
    save(QStringLiteral("shell-cashier-1366"));
    // The least window size, with an error shown in the shell's snack bar.
    app->resize(VildoApp::minimumWindowSize);
    showError(app->shell(), QStringLiteral("Слишком много неверных PIN — повторите через 30\u00A0с"));
    save(QStringLiteral("snack-640"));
}
