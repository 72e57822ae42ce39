/*
 * Tests small shared widgets on the running QApplication: icon lookup by name, the icons of
 * navigation destinations, snack bar messages and the page header. Icons are checked by rendering
 * them and reading pixels, and navigation icons are compared as drawn images. The snack bar
 * fixture shows messages through a page inside a top-level window. Its tests find bars by object
 * name among the window's children and check replacement, placement against window size and page
 * buttons, text fitting, action clicks and stacking. Page header tests resize a page and check
 * where the actions end up.
 */
#include "app/app.h"
#include "core/errors.h"
#include "domain/models/employee_permissions.h"
#include "ui/core/app_theme.h"
#include "ui/core/icons.h"
#include "ui/core/page_header.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/navigation.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

namespace vildo {
namespace {

TEST(MaterialIcons, KnownNamesDrawInTheirColourAndUnknownNamesAreNull)
{
    // Each known name is drawn in red at size 24 into a 32×32 pixmap and the image is scanned for
    // one red pixel; both loops stop at the first hit.
    for (const char* name : {"point_of_sale", "error", "settings", "lock", "login", "dashboard"}) {
        SCOPED_TRACE(name);
        const QIcon icon = materialIcon(QString::fromLatin1(name), Qt::red, 24);
        ASSERT_FALSE(icon.isNull());
        const QImage image = icon.pixmap(32, 32).toImage();
        ASSERT_FALSE(image.isNull());
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y) {
            for (int x = 0; x < image.width() && !drawn; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Opaque and strongly red with little green: anti-aliased edge pixels may fail,
                // but a drawn glyph leaves some solid pixels that pass.
                drawn = pixel.alpha() > 200 && pixel.red() > 200 && pixel.green() < 60;
            }
        }
        EXPECT_TRUE(drawn) << "the glyph left no red pixels";
    }
    EXPECT_EQ(materialGlyph(QStringLiteral("point_of_sale")), QString(QChar(0xf17e)));
    // Lookup is exact: an empty name, a suffix and a different case all give a null icon and an
    // empty glyph.
    for (const char* name : {"no_such_icon", "", "point_of_sale_x", "POINT_OF_SALE"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(materialIcon(QString::fromLatin1(name), Qt::black).isNull());
        EXPECT_TRUE(materialGlyph(QString::fromLatin1(name)).isEmpty());
    }
}

TEST(NavigationIcons, EveryDestinationHasItsOwnIcon)
{
    const Employee admin = Employee::fromMap({{QStringLiteral("id"), 1},
                                              {QStringLiteral("name"), QStringLiteral("Анна")},
                                              {QStringLiteral("role"), QStringLiteral("admin")},
                                              {QStringLiteral("permissions"), QString()}});
    // The admin has an empty permission string; the list must hold twelve destinations, one per
    // icon compared below.
    const QList<Destination> all = destinationsFor(admin, true);
    ASSERT_EQ(all.size(), 12);
    // Compared as drawn: two names may lead to glyphs that look the same.
    QList<QImage> drawn;
    for (const Destination& destination : all) {
        SCOPED_TRACE(destination.key.toStdString());
        ASSERT_FALSE(materialGlyph(destination.icon).isEmpty());
        drawn.append(materialIcon(destination.icon, Qt::black, 24).pixmap(24, 24).toImage());
    }
    // Every pair is compared once, 12 × 11 / 2 = 66 comparisons, and a failure names both labels.
    for (int i = 0; i < all.size(); ++i) {
        for (int j = i + 1; j < all.size(); ++j)
            EXPECT_NE(drawn[i], drawn[j])
                << all[i].label.toStdString() << " / " << all[j].label.toStdString();
    }
}

class SnackBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppTheme::apply(*qApp);
        // The window owns the layout and the page; the page is a raw pointer whose lifetime ends
        // with m_window.
        m_window.resize(800, 600);
        auto* layout = new QVBoxLayout(&m_window);
        m_page = new QWidget;
        layout->addWidget(m_page);
        m_window.show();
    }

    // Searches the window recursively, so a bar placed anywhere inside it is found, including one
    // still awaiting deferred deletion.
    QList<SnackBar*> bars() const { return m_window.findChildren<SnackBar*>(QStringLiteral("snackBar")); }

    static QString shownText(const SnackBar* bar)
    {
        const auto* label = bar->findChild<QLabel*>(QStringLiteral("snackBarText"));
        // An empty string when the bar has no text label.
        return label ? label->text() : QString();
    }

    QWidget m_window;
    QWidget* m_page = nullptr;
};

TEST_F(SnackBarTest, ANewMessageReplacesTheOneShowing)
{
    showSuccess(m_page, QStringLiteral("Товар сохранён"));
    ASSERT_EQ(bars().size(), 1);
    // The kind property tells success bars from error bars.
    EXPECT_EQ(bars().first()->property("kind").toString(), QStringLiteral("success"));

    showError(m_page, QStringLiteral("Неверный PIN"));
    const auto shown = bars();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shownText(shown.first()), QStringLiteral("Неверный PIN"));
    EXPECT_EQ(shown.first()->property("kind").toString(), QStringLiteral("error"));
    // The bar is shown through the page but is parented to the window, so page layouts do not
    // place it.
    EXPECT_EQ(shown.first()->parentWidget(), &m_window) << "the bar belongs to the top-level window";
    // The replaced bar is really gone once the event loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Without a name filter the search would also find a replaced bar that was merely renamed or
    // hidden; exactly one remains once deletes are flushed.
    EXPECT_EQ(m_window.findChildren<SnackBar*>().size(), 1);
}

TEST_F(SnackBarTest, ErrorsShowTheExceptionMessageAsItStands)
{
    const QString sentence = QStringLiteral("Остаток «Молоко 3,2%» меньше нуля");
    // Both exception types go through the same showError overload by reference to std::exception,
    // and each must show its text unchanged.
    for (const auto& error : std::vector<std::shared_ptr<std::exception>>{
             std::make_shared<UserError>(sentence),
             std::make_shared<std::runtime_error>(sentence.toStdString())}) {
        showError(m_page, *error);
        ASSERT_EQ(bars().size(), 1);
        EXPECT_EQ(shownText(bars().first()), sentence);
    }
    // Markup in a message is shown as text, never interpreted.
    showError(m_page, QStringLiteral("<b>не жирный</b>"));
    // Plain-text format keeps the tags visible as characters.
    EXPECT_EQ(bars().first()->findChild<QLabel*>(QStringLiteral("snackBarText"))->textFormat(),
              Qt::PlainText);
}

TEST_F(SnackBarTest, SitsAtTheBottomCentreAndFollowsTheWindowSize)
{
    showSuccess(m_page, QStringLiteral("Чек напечатан"));
    SnackBar* bar = bars().first();
    const auto expectCentredAtBottom = [&] {
        const QRect geometry = bar->geometry();
        // Centre within 1 px to allow for integer halving; bottom within the last 60 px of the
        // window and no wider than it. Checked at three sizes, including one only 300 px wide.
        EXPECT_LE(std::abs(geometry.center().x() - m_window.width() / 2), 1);
        EXPECT_GT(geometry.bottom(), m_window.height() - 60);
        EXPECT_LE(geometry.bottom(), m_window.height());
        EXPECT_LE(geometry.width(), m_window.width());
    };
    expectCentredAtBottom();
    m_window.resize(1300, 900);
    expectCentredAtBottom();
    m_window.resize(300, 400);
    expectCentredAtBottom();
}

TEST_F(SnackBarTest, NeverCoversThePagesButtons)
{
    // A page like the settings page: a scrolling column whose last card ends in a row of buttons, and the
    // window's own row of buttons at the very bottom.
    auto* layout = new QVBoxLayout(m_page);
    auto* scroll = new QScrollArea;
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    auto* hidden = new QPushButton(QStringLiteral("Проверить обновления"));
    // The 1500 px spacing pushes the button below the visible part of the scroll area.
    columnLayout->addSpacing(1500);
    columnLayout->addWidget(hidden);
    scroll->setWidget(column);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll, 1);
    auto* row = new QHBoxLayout;
    QList<QPushButton*> buttons;
    for (const QString& text : {QStringLiteral("Создать резервную копию"), QStringLiteral("Восстановить"),
                                QStringLiteral("Открыть папку")}) {
        buttons.append(new QPushButton(text));
        row->addWidget(buttons.last());
    }
    layout->addLayout(row);

    // Each showSuccess replaces the previous bar, so bars().first() is the bar placed for the
    // current size.
    for (const QSize& size : {QSize(800, 600), QSize(1300, 900), VildoApp::minimumWindowSize}) {
        m_window.resize(size);
        QCoreApplication::processEvents();
        showSuccess(m_page, QStringLiteral("Резервная копия создана"));
        const QRect bar = bars().first()->geometry();
        // Buttons are mapped into window coordinates to match the bar's geometry, whose parent is
        // the window.
        const int rowTop = buttons.first()->mapTo(&m_window, QPoint(0, 0)).y();
        for (QPushButton* button : buttons)
            EXPECT_FALSE(bar.intersects(QRect(button->mapTo(&m_window, QPoint(0, 0)), button->size())))
                << size.width() << " " << button->text().toStdString();
        // Just above the row, still centred; the button scrolled out of sight takes no room.
        EXPECT_LT(bar.bottom(), rowTop) << size.width();
        // The bar ends within 40 px above the button row, so the off-screen button in the scroll
        // area did not push it higher.
        EXPECT_GT(bar.bottom(), rowTop - 40) << size.width();
        EXPECT_LE(std::abs(bar.center().x() - m_window.width() / 2), 1) << size.width();
    }

    // Shown first, then the window grows: the bar follows once the page has its new place.
    m_window.resize(800, 600);
    QCoreApplication::processEvents();
    showSuccess(m_page, QStringLiteral("Резервная копия создана"));
    // The bar is shown before this resize, so it must move after the layout settles, not only when
    // it is first placed.
    m_window.resize(1000, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bars().first()->geometry().intersects(
        QRect(buttons.first()->mapTo(&m_window, QPoint(0, 0)), buttons.first()->size())));
}

TEST_F(SnackBarTest, MessagesUpToSixtyCharactersFitOnOneLineAtTheLeastWindowWidth)
{
    m_window.resize(VildoApp::minimumWindowSize);
    const QString messages[] = {
        QStringLiteral("Неверный PIN"),
        // The lock-out message used to lose its last word to a second line.
        QStringLiteral("Слишком много неверных PIN — повторите через 30\u00A0с"),
        QStringLiteral("Слишком много неверных PIN — повторите через 15\u00A0мин"),
        QStringLiteral("Остаток «Кефир 1 л» стал меньше нуля — проверьте поступления"),
        QStringLiteral("Нельзя удалить или понизить последнего администратора"),
    };
    for (const QString& message : messages) {
        SCOPED_TRACE(message.toStdString());
        // The test only covers messages up to 60 characters; a longer one fails here rather than
        // passing silently.
        ASSERT_LE(message.size(), 60);
        showError(m_page, message);
        SnackBar* bar = bars().first();
        auto* label = bar->findChild<QLabel*>(QStringLiteral("snackBarText"));
        // The layout is activated so the label has its final geometry before it is measured.
        bar->layout()->activate();
        const QFontMetrics metrics(label->font());
        EXPECT_GE(label->contentsRect().width(), metrics.horizontalAdvance(message));
        // Less than two line spacings of height means the label holds a single line.
        EXPECT_LT(label->height(), 2 * metrics.lineSpacing()) << "the text wraps";
        EXPECT_GE(bar->geometry().left(), 0);
        EXPECT_LE(bar->geometry().right(), m_window.width());
    }
}

TEST_F(SnackBarTest, TheActionRunsOnceAndClosesTheBar)
{
    int runs = 0;
    SnackBar* bar = showSnack(m_page, QStringLiteral("Доступно обновление 1.2.0"), QStringLiteral("Открыть"),
                              [&] { ++runs; });
    ASSERT_NE(bar, nullptr);
    auto* action = bar->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Открыть"));
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    // The bar is no longer found right after the click, without flushing deferred deletes.
    EXPECT_TRUE(bars().isEmpty());
}

TEST_F(SnackBarTest, AnActionMayShowTheNextMessage)
{
    // The bar whose button is being clicked must survive until the click handler has returned.
    showSnack(m_page, QStringLiteral("Смена открыта"), QStringLiteral("Закрыть смену"),
              [&] { showError(m_page, QStringLiteral("Смена уже закрыта")); });
    QTest::mouseClick(bars().first()->findChild<QPushButton*>(QStringLiteral("snackBarAction")),
                      Qt::LeftButton);
    // After deferred deletes run, only the bar shown by the action remains.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(bars().size(), 1);
    EXPECT_EQ(shownText(bars().first()), QStringLiteral("Смена уже закрыта"));
}

TEST_F(SnackBarTest, StaysAboveWidgetsAddedLater)
{
    showSuccess(m_page, QStringLiteral("Сохранено"));
    auto* cover = new QWidget(&m_window);
    cover->setGeometry(m_window.rect());
    cover->show();
    QCoreApplication::processEvents();
    // Qt keeps sibling widgets in stacking order with the topmost last, so the bar must have been
    // raised above the cover added after it.
    EXPECT_EQ(m_window.children().last(), bars().first());
}

TEST(PageHeaderTest, ShowsTheSubtitleOnlyWhenThereIsOne)
{
    PageHeader bare(QStringLiteral("Товары"));
    EXPECT_EQ(bare.findChild<QLabel*>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Товары"));
    // A header built without a subtitle keeps the subtitle label hidden.
    EXPECT_TRUE(bare.findChild<QLabel*>(QStringLiteral("pageSubtitle"))->isHidden());

    auto* add = new QPushButton(QStringLiteral("Добавить"));
    PageHeader full(QStringLiteral("Товары"), QStringLiteral("128 позиций"), {add});
    auto* subtitle = full.findChild<QLabel*>(QStringLiteral("pageSubtitle"));
    EXPECT_FALSE(subtitle->isHidden());
    EXPECT_EQ(subtitle->text(), QStringLiteral("128 позиций"));
    // Action widgets passed to the header are placed inside it.
    EXPECT_TRUE(full.isAncestorOf(add));

    full.setSubtitle({});
    EXPECT_TRUE(subtitle->isHidden());
}

TEST(PageHeaderTest, ActionsMoveUnderTheTitleOnANarrowPageAndStayWhole)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    QList<QWidget*> actions;
    for (const char* text : {"Добавить товар", "Печать этикеток", "Импорт", "Экспорт в CSV"})
        actions.append(new QPushButton(QString::fromUtf8(text)));
    auto* header = new PageHeader(QStringLiteral("Товары"), QStringLiteral("128 позиций"), actions);
    layout->addWidget(header);
    layout->addStretch();
    page.show();
    auto* title = header->findChild<QLabel*>(QStringLiteral("pageTitle"));
    struct Case
    {
        int width;
        bool below;
    };
    // Going back to 1100 checks that the actions return beside the title after being moved below
    // it.
    for (const Case c : {Case{1100, false}, Case{520, true}, Case{260, true}, Case{1100, false}}) {
        SCOPED_TRACE(c.width);
        page.resize(c.width, 600);
        QCoreApplication::processEvents();
        // Events are processed on both sides of the layout pass so the resize reaches the header
        // and the header's own layout change is applied.
        page.layout()->activate();
        QCoreApplication::processEvents();
        EXPECT_EQ(header->actionsBelow(), c.below);
        for (QWidget* action : actions) {
            const QRect inHeader(action->mapTo(header, QPoint(0, 0)), action->size());
            EXPECT_TRUE(header->rect().contains(inHeader)) << action->objectName().toStdString();
            // No button may shrink below its size hint, and every button stays inside the header's
            // rectangle.
            EXPECT_GE(action->width(), action->sizeHint().width()) << "a button was squeezed";
            if (c.below) {
                EXPECT_GT(inHeader.top(), title->geometry().bottom());
            }
        }
    }
}

} // namespace
} // namespace vildo
