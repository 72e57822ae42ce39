/*
 * Tests the screen shown when the books cannot be opened. It is built from a message and a details
 * string. It shows a fixed heading, the message as mouse-selectable text, and a toggle button that
 * shows and hides a read-only details box. A second test checks that in a wide window the content
 * column stays between 400 and 620 pixels wide and sits centred within 12 pixels. A third checks
 * that empty details hide the toggle altogether.
 */
#include "app/startup_failure.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vildo {
namespace {

// The details hold a newline, so the exact comparison after the toggle also checks that the
// details box keeps both lines.
const QString kMessage = QStringLiteral("База создана более новой версией программы (схема 15, поддерживается 14)");
const QString kDetails = QStringLiteral("vildo::db::SchemaTooNewException\nПапка данных: /home/kassa/.local/share/vildo");

TEST(StartupFailureTest, ShowsTheMessageSelectableAndTheDetailsOnlyWhenAsked)
{
    StartupFailure screen(kMessage, kDetails);
    screen.resize(1200, 800);
    // The screen must be shown: for an unshown window, details->isVisible() would be false
    // whatever the toggle did.
    screen.show();

    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("failureHeading"))->text(),
              QStringLiteral("Не удалось открыть базу «Вилдо»"));
    auto* message = screen.findChild<QLabel*>(QStringLiteral("failureMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), kMessage);
    EXPECT_TRUE(message->textInteractionFlags() & Qt::TextSelectableByMouse);

    auto* details = screen.findChild<QPlainTextEdit*>(QStringLiteral("failureDetails"));
    auto* toggle = screen.findChild<QToolButton*>(QStringLiteral("detailsToggle"));
    ASSERT_NE(details, nullptr);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), QStringLiteral("Технические подробности"));
    EXPECT_FALSE(details->isVisible());

    // mouseClick sends a real press and release to the toggle. The second click must hide the
    // details again, so the button works both ways.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(details->toPlainText(), kDetails);
    EXPECT_TRUE(details->isReadOnly());
    EXPECT_TRUE(details->textInteractionFlags() & Qt::TextSelectableByMouse);

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(details->isVisible());
}

TEST(StartupFailureTest, KeepsTheColumnNarrowAndCentredInAWideWindow)
{
    StartupFailure screen(kMessage, kDetails);
    screen.resize(1400, 800);
    screen.show();
    // Lets the layout run after show() so the column has its final geometry before its width and
    // position are read.
    QCoreApplication::processEvents();
    auto* column = screen.findChild<QWidget*>(QStringLiteral("failureColumn"));
    ASSERT_NE(column, nullptr);
    EXPECT_LE(column->width(), 620);
    EXPECT_GT(column->width(), 400) << "the column should use the width it is allowed";
    // mapTo turns the column's centre into screen coordinates. In a 1400-pixel window the middle
    // is 700, so the centre must fall between 688 and 712.
    const int centre = column->mapTo(&screen, column->rect().center()).x();
    EXPECT_LE(std::abs(centre - screen.width() / 2), 12);
}

TEST(StartupFailureTest, HasNoDetailsSectionWithoutDetails)
{
    // The screen is never shown here. isHidden reports an explicit hide even on an unshown widget,
    // where isVisible would be false anyway.
    StartupFailure screen(kMessage, {});
    EXPECT_TRUE(screen.findChild<QToolButton*>(QStringLiteral("detailsToggle"))->isHidden());
}

} // namespace
} // namespace vildo
