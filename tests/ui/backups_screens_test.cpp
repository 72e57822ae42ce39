// The automatic backups on the screens: the settings card with its second folder, the dashboard's backup age,
// a restore from any file, and the audit log's check. Each screen is also photographed.
#include "data/services/database_service_background.h"
#include "fixtures/repository_fixture.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/features/admin/audit_log_dialog.h"
#include "ui/features/admin/backups_dialog.h"
#include "ui/features/dashboard/dashboard_view.h"
#include "ui/features/settings/backup_card.h"
#include "ui/view_models/administration_view_model.h"
#include "ui/view_models/audit_log_model.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/reports_view_model.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace vildo;

namespace {

class BackupScreensTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<AdministrationViewModel> admin;
    std::unique_ptr<QWidget> window;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        AppTheme::apply(*qApp);
        // The clock is fixed at 12.03.2026 10:15 before anything is loaded, so every date and
        // "today"/"yesterday" text the screens print is predictable; tests that need another
        // moment set it again themselves.
        clock->set(QDateTime(QDate(2026, 3, 12), QTime(10, 15)));
        actAs(administratorId);
        // The view model is built only after actAs, so it is loaded as the administrator.
        admin = std::make_unique<AdministrationViewModel>(*repo);
        admin->load();
    }

    void TearDown() override
    {
        // The dialog handlers are static and the tests' lambdas capture locals by reference, so
        // they are cleared before those locals are gone and cannot be called by a later test.
        Dialogs::setFileHandler({});
        Dialogs::setExecHandler({});
        // The window goes before admin because pages such as BackupCard were built with a
        // reference to *admin.
        window.reset();
        admin.reset();
    }

    // Each call builds a new host window, and assigning it destroys the previous window with the
    // page it held. With stretch the page sits at the top at its natural height; without stretch
    // it fills the window.
    template <typename Page> Page* show(Page* page, int width, int height, bool stretch = true)
    {
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("screenshotWindow"));
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(16, 16, 16, 16);
        // Reparenting hands ownership to the window, which is why callers can pass a bare new.
        page->setParent(window.get());
        layout->addWidget(page);
        if (stretch)
            layout->addStretch(1);
        window->resize(width, height);
        window->show();
        // Layout and polish happen through the event loop, so the page is settled before its texts
        // are read or grabbed.
        settle();
        return page;
    }

    static void settle()
    {
        // Several rounds are run because handling one event can post more. Objects queued with
        // deleteLater are flushed explicitly, since processEvents called outside a running loop
        // does not delete them.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    static void shoot(QWidget* widget, const QString& name)
    {
        settle();
        // Screenshots go into a "screenshots" folder beside the test executable. mkpath succeeds
        // when the folder already exists.
        const QString folder =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
        QDir().mkpath(folder);
        // grab renders the widget off screen. A failed save is reported with the shot's name but
        // does not stop the test.
        EXPECT_TRUE(widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))))
            << name.toStdString();
    }

    template <typename W> static W* child(QObject* parent, const QString& name)
    {
        // findChild searches the whole subtree by objectName. A missing name is recorded as a
        // failure naming the widget, and nullptr is still returned.
        auto* found = parent->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // An automatic copy made now, as the first start of the day makes it.
    void dailyCopy()
    {
        repo->startDailyBackup();
        // The copy is written on the database's background worker, so waiting here makes the file
        // and its time exist before any screen reads them.
        database->background().wait();
    }
};

TEST_F(BackupScreensTest, TheSettingsCardKeepsTheSecondFolderAndSaysWhenItIsGone)
{
    // The folder name has Cyrillic letters and a space, to check that both the stored setting and
    // the native-separator display keep it intact.
    const QString second = dir.path(QStringLiteral("E/Копии магазина"));
    QDir().mkpath(second);
    Dialogs::setFileHandler([&](const QString& title) {
        EXPECT_EQ(title, QStringLiteral("Папка для второй копии"));
        return second;
    });
    auto* card = show(new BackupCard(*admin), 860, 420);
    auto* line = child<QLabel>(card, QStringLiteral("secondPlaceLine"));
    EXPECT_EQ(line->text(),
              QStringLiteral("Вторая папка не выбрана: копии хранятся только на этом компьютере."));
    EXPECT_EQ(child<QLabel>(card, QStringLiteral("backupAge"))->text(),
              QStringLiteral("Резервных копий ещё нет"));

    // The click goes through the file handler above, and the chosen folder is saved in the
    // repository settings at once, not only shown in the field.
    child<QPushButton>(card, QStringLiteral("chooseSecondFolder"))->click();
    EXPECT_EQ(repo->backupSettings().secondFolder, second);
    EXPECT_EQ(child<QLineEdit>(card, QStringLiteral("secondFolder"))->text(),
              QDir::toNativeSeparators(second));
    EXPECT_TRUE(line->text().endsWith(QStringLiteral("первая придёт со следующей копией.")))
        << qPrintable(line->text());

    // The clock is turned back to 08:05 only for the copy, so the copy is stamped 08:05. Back at
    // 10:15, the age reads "today at 08:05".
    clock->set(QDateTime(QDate(2026, 3, 12), QTime(8, 5)));
    dailyCopy();
    clock->set(QDateTime(QDate(2026, 3, 12), QTime(10, 15)));
    // showState makes the card read the backup state again after each change made behind its back.
    card->showState();
    EXPECT_EQ(child<QLabel>(card, QStringLiteral("backupAge"))->text(),
              QStringLiteral("Резервная копия: сегодня в 08:05"));
    EXPECT_EQ(line->text(), QStringLiteral("Вторая копия в «%1», последняя — 12.03.2026 08:05.")
                                .arg(QDir::toNativeSeparators(second)));
    EXPECT_NE(line->property("tone").toString(), QStringLiteral("error"));
    shoot(window.get(), QStringLiteral("settings-backup-second-folder"));

    // The stick is pulled out.
    QDir(second).removeRecursively();
    card->showState();
    EXPECT_EQ(line->text(),
              QStringLiteral("Папка для второй копии «%1» недоступна — подключите диск или выберите "
                             "другую папку; последняя копия там — 12.03.2026 08:05.")
                  .arg(QDir::toNativeSeparators(second)));
    // The "tone" property set to error is what marks the line red. While the folder was reachable
    // it was anything but error.
    EXPECT_EQ(line->property("tone").toString(), QStringLiteral("error"));
    shoot(window.get(), QStringLiteral("settings-backup-second-folder-missing"));
}

TEST_F(BackupScreensTest, TheDashboardShowsTheBackupAgeAmberAfterTwoDays)
{
    const QString second = dir.path(QStringLiteral("usb"));
    QDir().mkpath(second);
    // The copy is made at 09.03 21:40 with a second folder set, and that folder is then removed,
    // so every case below also shows the missing-folder line.
    admin->saveBackupSettings({.secondFolder = second});
    clock->set(QDateTime(QDate(2026, 3, 9), QTime(21, 40)));
    dailyCopy();
    QDir(second).removeRecursively();

    InventoryViewModel inventory(*repo);
    ReportsViewModel reports(*repo, inventory);
    struct Case
    {
        QDateTime now;
        const char* text;
        bool amber;
    };
    // The ages are counted from 09.03 21:40. At 23:00 the same day it is "today" and at 09:00 the
    // next day "yesterday". On 11.03 it is 2 days and still plain; on 12.03 it is 3 days and turns
    // amber (warning).
    const Case cases[] = {
        {QDateTime(QDate(2026, 3, 9), QTime(23, 0)), "Резервная копия: сегодня в 21:40", false},
        {QDateTime(QDate(2026, 3, 10), QTime(9, 0)), "Резервная копия: вчера в 21:40", false},
        {QDateTime(QDate(2026, 3, 11), QTime(21, 0)), "Резервная копия: 2 дн. назад, 09.03.2026 21:40",
         false},
        {QDateTime(QDate(2026, 3, 12), QTime(10, 15)), "Резервная копия: 3 дн. назад, 09.03.2026 21:40",
         true},
    };
    DashboardView* page = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clock->set(c.now);
        // Each case builds a fresh dashboard at the new time; show drops the previous one. load
        // runs after the page is shown, so the page must update from the reload.
        page = show(new DashboardView(reports), 1366, 440, false);
        reports.load();
        settle();
        auto* age = child<QLabel>(page, QStringLiteral("backupAge"));
        EXPECT_EQ(age->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(age->property("tone").toString() == QStringLiteral("warning"), c.amber);
        // The missing second folder is still reported with that folder's last copy time, whatever
        // the current time is.
        EXPECT_TRUE(child<QLabel>(page, QStringLiteral("secondPlaceProblem"))
                        ->text()
                        .endsWith(QStringLiteral("последняя копия там — 09.03.2026 21:40.")));
    }
    shoot(window.get(), QStringLiteral("dashboard-backup-age"));
}

TEST_F(BackupScreensTest, AFileChosenOutsideTheDataFolderIsCheckedAndRestored)
{
    // The copy is moved out to a Cyrillic-named file on a "stick" and the original is deleted, so
    // the restore can only have come from the outside file.
    const QString made = admin->createBackup();
    const QString stick = dir.path(QStringLiteral("флешка"));
    QDir().mkpath(stick);
    const QString outside = stick + QStringLiteral("/магазин на 12 марта.db");
    ASSERT_TRUE(QFile::copy(made, outside));
    QFile::remove(made);
    // This employee exists only after the copy, so its absence after restoring proves the old data
    // came back.
    addEmployee(QStringLiteral("После копии"));

    Dialogs::setFileHandler([&](const QString& title) {
        EXPECT_EQ(title, QStringLiteral("Файл резервной копии"));
        return outside;
    });
    QString restored;
    BackupsDialog dialog(*admin, [&](const QString& message) { restored = message; });
    dialog.show();
    settle();
    child<QPushButton>(&dialog, QStringLiteral("chooseBackupFile"))->click();
    EXPECT_EQ(dialog.chosenFileLine()->text(),
              QStringLiteral("Выбран файл: ") + QDir::toNativeSeparators(outside));
    EXPECT_TRUE(dialog.chosenFileLine()->isVisibleTo(&dialog));
    // Restore stays disabled after a file is chosen until the confirmation word is typed.
    EXPECT_FALSE(dialog.restoreButton()->isEnabled());
    // Each letter is sent as its own key event carrying only text, so the field receives typed
    // input rather than a programmatic setText.
    for (const QChar ch : QStringLiteral("ВОССТАНОВИТЬ"))
        QTest::sendKeyEvent(QTest::Click, dialog.confirmField(), Qt::Key_unknown, QString(ch),
                            Qt::NoModifier);
    ASSERT_TRUE(dialog.restoreButton()->isEnabled());
    dialog.restoreButton()->click();
    settle();

    EXPECT_TRUE(restored.startsWith(QStringLiteral("База восстановлена."))) << qPrintable(restored);
    for (const Employee& employee : repo->allEmployees())
        EXPECT_NE(employee.name(), QStringLiteral("После копии"));
    EXPECT_EQ(repo->lastRestore()->source, outside);
    EXPECT_TRUE(QFile::exists(outside)) << "the chosen file is read, never moved";
}

TEST_F(BackupScreensTest, TheAuditCheckSaysTheLogIsWholeOrNamesTheRowChanged)
{
    // Saving the shop requisites writes a settings.changed audit row, which the second half
    // tampers with.
    repo->saveShopRequisites({.shopName = QStringLiteral("Продукты у дома")});
    AuditLogDialog dialog(*admin);
    dialog.resize(900, 560);
    dialog.show();
    settle();
    dialog.checkButton()->click();
    // The walk runs on a worker; the window meanwhile says so and takes no second click.
    EXPECT_TRUE(dialog.checking());
    EXPECT_FALSE(dialog.checkButton()->isEnabled());
    EXPECT_EQ(dialog.checkResult()->text(), QStringLiteral("Журнал проверяется…"));
    // qWaitFor keeps the event loop turning, up to 30 seconds, so the worker's result can reach
    // the dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.checking(); }, 30'000));
    EXPECT_TRUE(dialog.checkButton()->isEnabled());
    EXPECT_TRUE(dialog.checkResult()->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.checkResult()->text().startsWith(QStringLiteral("Журнал цел: проверено записей — ")))
        << qPrintable(dialog.checkResult()->text());

    const qint64 changed =
        db().scalar(QStringLiteral("SELECT id FROM audit_log WHERE action = 'settings.changed'"))
            .toLongLong();
    // The trigger that refuses updates to audit_log has to be dropped before that row can be
    // rewritten directly.
    db().execute(QStringLiteral("DROP TRIGGER audit_log_no_update"));
    db().run(QStringLiteral("UPDATE audit_log SET new_value = 'shop_name: Другой магазин' WHERE id = ?"),
             {changed});
    dialog.checkButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.checking(); }, 30'000));
    // The message gives the row number after a non-breaking space, its time (the fixed clock at
    // writing), and its action title. The dialog also selects exactly that row in the table.
    EXPECT_EQ(dialog.checkResult()->text(),
              QStringLiteral("Запись №\u00A0%1 от 12.03.2026 10:15 («%2») изменена вне программы.")
                  .arg(changed)
                  .arg(AuditAction::title(AuditAction::settingsChanged)));
    EXPECT_EQ(dialog.checkResult()->property("tone").toString(), QStringLiteral("error"));
    const QModelIndexList chosen = dialog.table()->selectionModel()->selectedRows();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(dialog.model()->entry(chosen.first().row()).id, changed);
    EXPECT_EQ(dialog.model()->entry(chosen.first().row()).newValue,
              QStringLiteral("shop_name: Другой магазин"));
    shoot(&dialog, QStringLiteral("audit-log-check"));
}

TEST_F(BackupScreensTest, AnAuditCheckStillRunningWhenItsDialogClosesIsDropped)
{
    auto dialog = std::make_unique<AuditLogDialog>(*admin);
    dialog->show();
    settle();
    dialog->checkButton()->click();
    // The check has started, but its result has not been delivered yet.
    ASSERT_TRUE(admin->checkingAuditChain());
    // Its result reaches the window's thread only through the event loop, which has not turned yet.
    dialog.reset();
    // Destroying the dialog ends the view model's running check, so a late result finds nothing to
    // update.
    EXPECT_FALSE(admin->checkingAuditChain());
    // Any event still posted from the dropped run is delivered here, before a new dialog exists to
    // receive it.
    settle();
    // A new dialog checks afresh.
    AuditLogDialog again(*admin);
    // The new dialog is never shown; the check button works on a hidden dialog too.
    again.checkButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !again.checking(); }, 30'000));
    EXPECT_TRUE(again.checkResult()->text().startsWith(QStringLiteral("Журнал цел")))
        << qPrintable(again.checkResult()->text());
}

} // namespace
