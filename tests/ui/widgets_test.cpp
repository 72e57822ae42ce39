#include "core/errors.h"
#include "ui/core/icons.h"
#include "ui/core/widgets.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

namespace vildo {
namespace {

TEST(MaterialIcons, KnownNamesDrawInTheirColourAndUnknownNamesAreNull)
{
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
                drawn = pixel.alpha() > 200 && pixel.red() > 200 && pixel.green() < 60;
            }
        }
        EXPECT_TRUE(drawn) << "the glyph left no red pixels";
    }
    EXPECT_EQ(materialGlyph(QStringLiteral("point_of_sale")), QString(QChar(0xf17e)));
    for (const char* name : {"no_such_icon", "", "point_of_sale_x", "POINT_OF_SALE"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(materialIcon(QString::fromLatin1(name), Qt::black).isNull());
        EXPECT_TRUE(materialGlyph(QString::fromLatin1(name)).isEmpty());
    }
}

class SnackBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window.resize(800, 600);
        auto* layout = new QVBoxLayout(&m_window);
        m_page = new QWidget;
        layout->addWidget(m_page);
        m_window.show();
    }

    QList<SnackBar*> bars() const { return m_window.findChildren<SnackBar*>(QStringLiteral("snackBar")); }

    static QString shownText(const SnackBar* bar)
    {
        const auto* label = bar->findChild<QLabel*>(QStringLiteral("snackBarText"));
        return label ? label->text() : QString();
    }

    QWidget m_window;
    QWidget* m_page = nullptr;
};

TEST_F(SnackBarTest, ANewMessageReplacesTheOneShowing)
{
    showSuccess(m_page, QStringLiteral("Товар сохранён"));
    ASSERT_EQ(bars().size(), 1);
    EXPECT_EQ(bars().first()->property("kind").toString(), QStringLiteral("success"));

    showError(m_page, QStringLiteral("Неверный PIN"));
    const auto shown = bars();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shownText(shown.first()), QStringLiteral("Неверный PIN"));
    EXPECT_EQ(shown.first()->property("kind").toString(), QStringLiteral("error"));
    EXPECT_EQ(shown.first()->parentWidget(), &m_window) << "the bar belongs to the top-level window";
    // The replaced bar is really gone once the event loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_window.findChildren<SnackBar*>().size(), 1);
}

TEST_F(SnackBarTest, ErrorsShowTheExceptionMessageAsItStands)
{
    const QString sentence = QStringLiteral("Остаток «Молоко 3,2%» меньше нуля");
    for (const auto& error : std::vector<std::shared_ptr<std::exception>>{
             std::make_shared<UserError>(sentence),
             std::make_shared<std::runtime_error>(sentence.toStdString())}) {
        showError(m_page, *error);
        ASSERT_EQ(bars().size(), 1);
        EXPECT_EQ(shownText(bars().first()), sentence);
    }
    // Markup in a message is shown as text, never interpreted.
    showError(m_page, QStringLiteral("<b>не жирный</b>"));
    EXPECT_EQ(bars().first()->findChild<QLabel*>(QStringLiteral("snackBarText"))->textFormat(), Qt::PlainText);
}

TEST_F(SnackBarTest, SitsAtTheBottomCentreAndFollowsTheWindowSize)
{
    showSuccess(m_page, QStringLiteral("Чек напечатан"));
    SnackBar* bar = bars().first();
    const auto expectCentredAtBottom = [&] {
        const QRect geometry = bar->geometry();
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
    EXPECT_TRUE(bars().isEmpty());
}

TEST_F(SnackBarTest, AnActionMayShowTheNextMessage)
{
    // The bar whose button is being clicked must survive until the click handler has returned.
    showSnack(m_page, QStringLiteral("Смена открыта"), QStringLiteral("Закрыть смену"),
              [&] { showError(m_page, QStringLiteral("Смена уже закрыта")); });
    QTest::mouseClick(bars().first()->findChild<QPushButton*>(QStringLiteral("snackBarAction")), Qt::LeftButton);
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
    EXPECT_EQ(m_window.children().last(), bars().first());
}

TEST(PageHeaderTest, ShowsTheSubtitleOnlyWhenThereIsOne)
{
    PageHeader bare(QStringLiteral("Товары"));
    EXPECT_EQ(bare.findChild<QLabel*>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Товары"));
    EXPECT_TRUE(bare.findChild<QLabel*>(QStringLiteral("pageSubtitle"))->isHidden());

    auto* add = new QPushButton(QStringLiteral("Добавить"));
    PageHeader full(QStringLiteral("Товары"), QStringLiteral("128 позиций"), {add});
    auto* subtitle = full.findChild<QLabel*>(QStringLiteral("pageSubtitle"));
    EXPECT_FALSE(subtitle->isHidden());
    EXPECT_EQ(subtitle->text(), QStringLiteral("128 позиций"));
    EXPECT_TRUE(full.isAncestorOf(add));

    full.setSubtitle({});
    EXPECT_TRUE(subtitle->isHidden());
}

} // namespace
} // namespace vildo
