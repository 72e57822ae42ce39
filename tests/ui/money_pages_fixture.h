/*
 * Shared base for the money-page UI tests. `SetUp` builds the session, finance and taxes view
 * models, registers their pages in the shell, shows the app with the clock at 15 March 2026 noon,
 * and logs in with a fixed PIN. Dialogs go through `Dialogs`' exec handler to the `answers` queue:
 * each one opened takes the front handler, whose return value becomes the dialog's result. Helpers
 * open a page by key, find children by object name, type text, read the snack bar and save
 * screenshots. `settle()` follows each action so posted events and deletions take effect.
 */
#pragma once

#include "app/app.h"
#include "core/formatters.h"
#include "fixtures/repository_fixture.h"
#include "repository/report_rows.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/features/auth/login_view.h"
#include "ui/features/finance/finance_pages.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/features/taxes/taxes_pages.h"
#include "ui/view_models/finance_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/taxes_view_model.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <deque>

namespace vildo::test {

// The shell with the money and taxes pages, logged in as the administrator, in a March 2026 shop. Dialogs
// are answered in order by the test's handlers.
class MoneyPagesTest : public RepositoryTest
{
protected:
    std::unique_ptr<SessionViewModel> session;
    std::unique_ptr<FinanceViewModel> finance;
    std::unique_ptr<TaxesViewModel> taxes;
    std::unique_ptr<VildoApp> app;
    std::deque<std::function<int(QDialog*)>> answers;
    // The connection is fetched through a lambda on each use, so it is read from the fixture only
    // when needed.
    ReportRows rows{[this]() -> db::Connection& { return db(); }};

    void SetUp() override
    {
        RepositoryTest::SetUp();
        // Fixes "now" for every test, which sets the finance period and the default expense date.
        clock->set(QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
        AppTheme::apply(*qApp);
        session = std::make_unique<SessionViewModel>(*repo);
        session->initialize();
        finance = std::make_unique<FinanceViewModel>(*repo);
        taxes = std::make_unique<TaxesViewModel>(*repo);
        DesktopShell::Hooks hooks;
        registerFinancePages(hooks, *finance);
        registerTaxesPages(hooks, *taxes);
        app = std::make_unique<VildoApp>(*session, hooks);
        app->resize(1366, 800);
        app->show();
        Dialogs::setExecHandler([this](QDialog& shown) {
            QDialog* dialog = &shown;
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected dialog " << dialog->objectName().toStdString();
                return int(QDialog::Rejected);
            }
            // The handler is taken off the queue before it runs. A dialog opened from inside it
            // therefore gets the next entry, not this one.
            auto answer = std::move(answers.front());
            answers.pop_front();
            // Shown and given one event pass first, so its widgets are laid out and visible when
            // the handler clicks.
            dialog->show();
            QCoreApplication::processEvents();
            const int result = answer(dialog);
            dialog->hide();
            return result;
        });
        logInWith(QStringLiteral("2793"));
    }

    void TearDown() override
    {
        // The handler is cleared first. Then `app` goes before the view models, and the session
        // last, the reverse of their creation.
        Dialogs::setExecHandler({});
        app.reset();
        taxes.reset();
        finance.reset();
        session.reset();
    }

    static void settle()
    {
        // Three passes let work posted by earlier work run. `DeferredDelete` events are sent
        // explicitly because `processEvents` leaves them queued.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // One key event per character: QTest::keyClicks cannot type Cyrillic.
    static void type(QWidget* field, const QString& text)
    {
        // Each character is sent as its own text key event with `Key_unknown`.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

    void logInWith(const QString& pin)
    {
        // Logs out anyone already in, so a second log-in starts from the PIN screen.
        if (session->employee()) {
            session->logout();
            settle();
        }
        QLineEdit* field = app->loginView()->pinField();
        field->clear();
        QTest::keyClicks(field, pin);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }

    void logInAs(qint64 employeeId)
    {
        // The PIN is 700000 plus the id, so employee 3 gets "700003". Its digest is written
        // straight into the employees table.
        const QString pin = QString::number(700000 + employeeId);
        db().run(QStringLiteral("UPDATE employees SET pin = ? WHERE id = ?"),
                 {pin_digest::digest(pin), employeeId});
        logInWith(pin);
    }

    QWidget* open(const QString& key)
    {
        app->shell()->selectKey(key);
        settle();
        return app->shell()->currentPage();
    }

    template <typename W> static W* child(QObject* parent, const QString& name)
    {
        // A missing child records a failure but still returns null, so callers must check before
        // use.
        auto* found = parent->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    template <typename W> static QList<W*> visibleChildren(QObject* parent, const QString& name)
    {
        QList<W*> shown;
        for (W* each : parent->findChildren<W*>(name)) {
            // Counts only widgets visible within their window, leaving out rows that exist but are
            // hidden.
            if (each->isVisibleTo(each->window()))
                shown << each;
        }
        return shown;
    }

    static QString text(QObject* parent, const QString& name)
    {
        auto* label = child<QLabel>(parent, name);
        return label ? label->text() : QString();
    }

    static QString snackIn(QWidget* window)
    {
        // Unlike `text()`, a missing snack bar is not a failure; it reads as an empty string.
        auto* label = window->findChild<QLabel*>(QStringLiteral("snackBarText"));
        return label ? label->text() : QString();
    }

    static Money rub(qint64 roubles) { return Money::fromMinor(roubles * 100); }

    QString screenshotFolder()
    {
        // Screenshots go to a `screenshots` folder beside the test executable, created if missing.
        const QString folder =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
        QDir().mkpath(folder);
        return folder;
    }

    void shoot(QWidget* widget, const QString& name)
    {
        settle();
        EXPECT_TRUE(widget->grab().save(QDir(screenshotFolder()).filePath(name + QStringLiteral(".png"))))
            << name.toStdString();
    }
};

} // namespace vildo::test
