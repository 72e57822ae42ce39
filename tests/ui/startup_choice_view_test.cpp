// The start-up choice of where the books are: what it remembers, what it refuses, and how it looks.
#include "fixtures/temp_dir.h"
#include "ui/features/startup/startup_choice_view.h"
#include "ui/view_models/startup_choice_view_model.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace vildo {
namespace {

// Uses EXPECT_NE rather than ASSERT_NE because gtest's ASSERT macros cannot be used in a function
// that returns a value. The failure message carries the object name that was not found.
template <typename T> T* child(QWidget& view, const char* name)
{
    T* found = view.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The braced block stands for one run of the program. The view and model built after it from the
// same store stand for the next start, so everything checked there has come through the store.
TEST(StartupChoiceView, RemembersTheServerKeepsThePasswordUnshownAndRefusesAnIncompleteAddress)
{
    test::TempDir dir;
    // The store lives in a fresh temporary directory, so nothing is remembered at first and the
    // view opens on the file choice.
    const BooksLocationStore store(dir.path(QStringLiteral("config")));
    {
        StartupChoiceViewModel state(store);
        StartupChoiceView view(state);
        // Counts emissions of chosen, so a refused Continue can be told apart from an accepted one
        // by the count staying at zero.
        QSignalSpy chosen(&view, &StartupChoiceView::chosen);
        EXPECT_TRUE(child<QRadioButton>(view, "startupFile")->isChecked());

        child<QRadioButton>(view, "startupServer")->setChecked(true);
        child<QLineEdit>(view, "startupHost")->setText(QStringLiteral("192.168.1.10"));
        child<QLineEdit>(view, "startupUser")->setText(QStringLiteral("kassa2"));
        child<QLineEdit>(view, "startupPassword")->setText(QStringLiteral("секрет"));
        // The database field is still empty, so Continue is refused: nothing is emitted, the error
        // label is filled, and the store still reports the file kind, meaning nothing was saved.
        child<QPushButton>(view, "startupContinue")->click();
        EXPECT_EQ(chosen.count(), 0);
        EXPECT_EQ(child<QLabel>(view, "startupError")->text(),
                  QStringLiteral("Укажите адрес сервера, имя базы и пользователя."));
        EXPECT_EQ(store.load().kind, BooksLocation::Kind::file);

        // The spaces around the database name are trimmed before saving, as the stored value
        // checked below shows.
        child<QLineEdit>(view, "startupDatabase")->setText(QStringLiteral(" магазин "));
        child<QPushButton>(view, "startupContinue")->click();
        EXPECT_EQ(chosen.count(), 1);
        EXPECT_EQ(store.load().server.database, QStringLiteral("магазин"));
        EXPECT_EQ(store.load().server.password, QStringLiteral("секрет"));
    }
    // The next start: the address is filled in, the password is not, and an empty field keeps it.
    StartupChoiceViewModel state(store);
    StartupChoiceView view(state);
    EXPECT_TRUE(child<QRadioButton>(view, "startupServer")->isChecked());
    EXPECT_EQ(child<QLineEdit>(view, "startupHost")->text(), QStringLiteral("192.168.1.10"));
    // The password field starts empty although the store holds a password. Continuing with it
    // empty keeps the stored one instead of saving an empty password.
    EXPECT_TRUE(child<QLineEdit>(view, "startupPassword")->text().isEmpty());
    child<QPushButton>(view, "startupContinue")->click();
    EXPECT_EQ(store.load().server.password, QStringLiteral("секрет"));
    // Back to the file, which is always possible.
    child<QRadioButton>(view, "startupFile")->setChecked(true);
    // Choosing the file needs none of the server fields, so this Continue is accepted even with
    // the server fields filled.
    child<QPushButton>(view, "startupContinue")->click();
    EXPECT_EQ(store.load().kind, BooksLocation::Kind::file);
}

TEST(StartupChoiceView, ScreenshotOfTheChoiceAfterTheServerWasNotReached)
{
    test::TempDir dir;
    const BooksLocationStore store(dir.path(QStringLiteral("config")));
    // Saved before the model is built, so the view opens on the server choice with these values.
    // setProblem supplies the message that the startupProblem label shows.
    BooksLocation remembered;
    remembered.kind = BooksLocation::Kind::server;
    remembered.server.host = QStringLiteral("192.168.1.10");
    remembered.server.database = QStringLiteral("magazin");
    remembered.server.user = QStringLiteral("kassa2");
    remembered.server.password = QStringLiteral("секрет");
    store.save(remembered);
    StartupChoiceViewModel state(store);
    state.setProblem(
        QStringLiteral("Не удалось подключиться к серверу магазина 192.168.1.10 — проверьте адрес, имя "
                       "базы, пользователя и пароль."));
    StartupChoiceView view(state);
    // A fixed size keeps the screenshot the same size each run. show() is needed because isVisible
    // is false for a widget that was never shown.
    view.resize(560, 560);
    view.show();
    EXPECT_TRUE(child<QLabel>(view, "startupProblem")->isVisible());
    // The screenshot folder sits beside the test executable and mkpath creates it if needed.
    // QPixmap::save returns false when writing fails, which fails the expectation.
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    EXPECT_TRUE(view.grab().save(QDir(folder).filePath(QStringLiteral("startup-choice.png"))));
}

} // namespace
} // namespace vildo
