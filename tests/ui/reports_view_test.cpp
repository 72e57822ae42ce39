/*
 * Tests the dashboard and reports pages, the return dialog, the sections and period dialogs and
 * the sales chart, on a repository fixture with a fake print platform. The fixture builds services
 * and view models in dependency order and places each page alone in a plain window. It calls
 * pageShown as the shell would, then pumps events until the reports view model stops loading.
 * Modal dialogs never block: the Dialogs exec handler receives each dialog, drives it and returns
 * its result. The send hook records the period it was asked for or throws a preset message, and
 * the print platform keeps its jobs for checking.
 */
#include "core/formatters.h"
#include "core/period.h"
#include "data/services/printing_service.h"
#include "data/services/receipt_service.h"
#include "data/services/report_document_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/report_shop.h"
#include "fixtures/repository_fixture.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/features/dashboard/dashboard_pages.h"
#include "ui/features/dashboard/dashboard_view.h"
#include "ui/features/dashboard/sales_chart.h"
#include "ui/features/pos/return_dialog.h"
#include "ui/features/reports/badge.h"
#include "ui/features/reports/collapsible_section.h"
#include "ui/features/reports/metric_card.h"
#include "ui/features/reports/report_pages.h"
#include "ui/features/reports/report_period_dialog.h"
#include "ui/features/reports/report_sections_dialog.h"
#include "ui/features/reports/reports_view.h"
#include "ui/features/reports/sale_row.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/reports_view_model.h"
#include "ui/view_models/return_view_model.h"
#include "ui/view_models/session_view_model.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vildo;

namespace {

// TearDown resets the window and the view models explicitly, so pages go before the view models
// they hold references to.
class ReportScreensTest : public test::RepositoryTest
{
protected:
    // The platform is shared with the printing service so tests can read the jobs it received.
    std::shared_ptr<test::FakePrintPlatform> platform = std::make_shared<test::FakePrintPlatform>();
    std::unique_ptr<PrintingService> printing;
    std::unique_ptr<ReceiptService> receipts;
    std::unique_ptr<ReportDocumentService> documents;
    std::unique_ptr<InventoryViewModel> inventory;
    std::unique_ptr<ReportsViewModel> reports;
    std::unique_ptr<QWidget> window;
    // The return dialog's state, as the till shares it with the history.
    std::unique_ptr<ReturnViewModel> returns;
    // Each call of the send hook appends its period here. When sendFailure is not empty, the hook
    // throws UserError with that text instead and appends nothing.
    QList<QPair<QDate, QDate>> sent;
    QString sendFailure;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        AppTheme::apply(*qApp);
        // Order matters: receipts and documents dereference printing, and reports and returns
        // dereference inventory, so each must exist first.
        printing = std::make_unique<PrintingService>(platform);
        receipts = std::make_unique<ReceiptService>(*printing, clock);
        documents = std::make_unique<ReportDocumentService>(*printing, clock);
        inventory = std::make_unique<InventoryViewModel>(*repo);
        reports = std::make_unique<ReportsViewModel>(*repo, *inventory);
        returns = std::make_unique<ReturnViewModel>(*repo, *inventory);
        actAs(administratorId);
        // A shift is opened for the administrator before any test sells.
        repo->openShift(administratorId);
    }

    void TearDown() override
    {
        // The Dialogs handler and next confirm answer are static, so they are cleared here;
        // otherwise one test's interceptor would answer the next test's dialogs.
        Dialogs::setExecHandler({});
        Dialogs::setNextConfirmAnswer(std::nullopt);
        window.reset();
        returns.reset();
        reports.reset();
        inventory.reset();
    }

    ReportsView::Hooks hooks()
    {
        ReportsView::Hooks h;
        h.receipts = receipts.get();
        h.documents = documents.get();
        // Sections are ignored; only the period is recorded.
        h.sendReport = [this](const QDate& from, const QDate& to, const QList<ReportSection>&) {
            if (!sendFailure.isEmpty())
                throw UserError(sendFailure);
            sent.append({from, to});
        };
        h.returns = returns.get();
        return h;
    }

    template <typename Page> Page* show(Page* page, int width = 1366, int height = 900)
    {
        // A new window replaces the old one and destroys the page it held. The page is reparented
        // so the window owns it.
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page->setParent(window.get());
        layout->addWidget(page);
        window->resize(width, height);
        window->show();
        page->pageShown(); // as the shell does when it brings the page forward
        settle();
        return page;
    }

    ReportsView* openReports(int width = 1366) { return show(new ReportsView(*reports, hooks()), width); }
    DashboardView* openDashboard(int width = 1366) { return show(new DashboardView(*reports), width); }

    void settle()
    {
        // At most 40 passes. Deferred deletes are delivered too, so replaced widgets are gone
        // before findChild. The loop stops once the view model is not loading, but never before
        // the fourth pass.
        for (int i = 0; i < 40; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!reports->loading() && i > 2)
                break;
        }
    }

    template <typename W = QWidget> W* find(const QString& name) const
    {
        // With no window the result is null, so a lookup made before any page is shown gives null.
        return window ? window->findChild<W*>(name) : nullptr;
    }
    QString valueOf(const QString& card) const
    {
        auto* label = find<QLabel>(card + QStringLiteral("Value"));
        return label ? label->text() : QStringLiteral("<none>");
    }
    bool shown(const QString& name) const
    {
        auto* widget = find(name);
        // Visibility is checked relative to the window, so a hidden button reads false even though
        // it exists.
        return widget && widget->isVisibleTo(window.get());
    }
    QString snack() const
    {
        auto* label = window->findChild<QLabel*>(QStringLiteral("snackBarText"));
        // A hidden snack bar counts as no message.
        return label && label->isVisible() ? label->text() : QString();
    }
    // Every text of the labels under the widget, joined.
    static QString textsOf(QWidget* widget)
    {
        QStringList texts;
        if (widget)
            for (QLabel* label : widget->findChildren<QLabel*>())
                texts << label->text();
        return texts.join(QLatin1Char('\n'));
    }
    SaleRow* rowOf(ReportsView* page, qint64 saleId) const
    {
        // This is a linear search of the rows on the page, returning null when the sale is not
        // among them.
        for (SaleRow* row : page->saleRows())
            if (row->saleId() == saleId)
                return row;
        return nullptr;
    }
    // Goods sold by the administrator: 2 × 100,00 and 1 × 50,01 today, 1 × 100,00 ten days ago.
    struct Little
    {
        Product bread;
        Product honey;
        Sale today;
        Sale older;
    };
    Little littleShop()
    {
        Little shop;
        // Bread costs 10000 minor units, with 20 in stock and a minimum of 19, so selling 3 leaves
        // it running out. Honey has a minimum of 0.
        shop.bread = test::goods(*repo, QStringLiteral("Хлеб ржаной"), 10000, 20, QStringLiteral("шт"), 19);
        shop.honey = test::goods(*repo, QStringLiteral("Мёд липовый"), 5001, 4, QStringLiteral("шт"), 0);
        // Today's sale is an hour before now: 2 × 10000 + 5001 = 25001. The older sale is 10000,
        // ten days back.
        shop.today = test::sellAt(*repo, *clock, clock->now().addSecs(-3600),
                                  {CartItem(shop.bread, 2), CartItem(shop.honey, 1)});
        shop.older = test::sellAt(*repo, *clock, clock->now().addDays(-10), {CartItem(shop.bread, 1)});
        return shop;
    }
};

} // namespace

TEST_F(ReportScreensTest, TheDashboardShowsTheShopsFiguresChartBestSellersAndWhatRunsOut)
{
    const Little shop = littleShop();
    DashboardView* page = openDashboard();
    // busy must be false once settle returns.
    EXPECT_FALSE(page->busy());
    // 250,01 today and 100,00 ten days ago; bought for 60,00 a loaf and 30,00 the honey.
    EXPECT_EQ(valueOf(QStringLiteral("metricRevenue")), moneyText(Money::fromMinor(35001)));
    // Profit is revenue less cost: 35001 − (3 × 6000 + 3000) = 14001.
    EXPECT_EQ(valueOf(QStringLiteral("metricProfit")), moneyText(Money::fromMinor(35001 - 21000)));
    // The average check is 35001 / 2 = 17500.5, shown as 17501, so the half is rounded up.
    EXPECT_EQ(valueOf(QStringLiteral("metricAvgCheck")), moneyText(Money::fromMinor(17501)));
    EXPECT_EQ(valueOf(QStringLiteral("metricStockValue")), moneyText(repo->reportSummary(clock->now(), clock->now()).stockValue));

    // Best sellers are ordered by units sold: bread with 3 before honey with 1. Quantities carry a
    // no-break space before the unit.
    const QString best = textsOf(find(QStringLiteral("bestSellersCard")));
    EXPECT_TRUE(best.contains(QStringLiteral("Хиты продаж")));
    EXPECT_LT(best.indexOf(QStringLiteral("Хлеб ржаной")), best.indexOf(QStringLiteral("Мёд липовый")));
    EXPECT_TRUE(best.contains(QStringLiteral("3\u00A0шт")));
    // 17 loaves left, 19 the least: running out, with its count in the badge.
    const QString low = textsOf(find(QStringLiteral("runningOutCard")));
    // The card shows the minimum and the count left, 20 − 3 = 17, while honey is absent.
    EXPECT_TRUE(low.contains(QStringLiteral("Минимум: 19"))) << low.toStdString();
    EXPECT_TRUE(low.contains(QStringLiteral("17\u00A0шт")));
    EXPECT_FALSE(low.contains(QStringLiteral("Мёд")));
    // The badge counts the running-out products, one here.
    auto* count = find<Badge>(QStringLiteral("runningOutCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("1"));

    // One bar per day of the 30 days, the empty ones too, today's the day's revenue.
    SalesChart* chart = page->chart();
    ASSERT_NE(chart, nullptr);
    // Thirty days back plus today make 31 bars, so index 30 is today and index 20 is ten days ago.
    ASSERT_EQ(chart->barCount(), 31);
    EXPECT_EQ(chart->barLabel(30), clock->now().date().toString(QStringLiteral("dd.MM")));
    EXPECT_EQ(chart->revenueAt(30), Money::fromMinor(25001));
    // Index 21 had no sale but still has a bar, with zero revenue.
    EXPECT_EQ(chart->revenueAt(20), Money::fromMinor(10000));
    EXPECT_EQ(chart->revenueAt(21), Money());
    // Today had one sale, so its average check equals its revenue.
    EXPECT_TRUE(chart->tooltipText(30).contains(QStringLiteral("Средний чек: ") + moneyText(Money::fromMinor(25001))));
}

TEST_F(ReportScreensTest, AnEmptyShopSaysSoInsteadOfShowingEmptyLists)
{
    // A product exists, but nothing is sold.
    test::goods(*repo, QStringLiteral("Хлеб"), 10000, 20);
    openDashboard();
    EXPECT_TRUE(textsOf(find(QStringLiteral("bestSellersCard"))).contains(QStringLiteral("Продаж за период пока нет")));
    EXPECT_TRUE(textsOf(find(QStringLiteral("runningOutCard"))).contains(QStringLiteral("Остатки в норме")));
    // At zero the badge is not built at all, rather than showing 0.
    EXPECT_EQ(find(QStringLiteral("runningOutCount")), nullptr);
    // The dashboard's window is dropped before the reports page opens.
    window.reset();
    openReports();
    EXPECT_TRUE(textsOf(find(QStringLiteral("salesHistoryCard"))).contains(QStringLiteral("Продаж за период нет")));
    // With no sales, the ABC and top products cards are not created.
    EXPECT_EQ(find(QStringLiteral("abcCard")), nullptr);
    EXPECT_EQ(find(QStringLiteral("topProductsCard")), nullptr);
}

TEST_F(ReportScreensTest, AChosenPeriodBecomesTheReportsPeriodAndTheFiguresFollowIt)
{
    const Little shop = littleShop();
    ReportsView* page = openReports();
    // The default period covers both sales, including the one ten days back.
    EXPECT_EQ(valueOf(QStringLiteral("metricCount")), QStringLiteral("2"));
    const QDate older = shop.older.createdAt().date();
    Dialogs::setExecHandler([&](QDialog& dialog) {
        auto* period = qobject_cast<ReportPeriodDialog*>(&dialog);
        EXPECT_NE(period, nullptr);
        // The last calendar allows dates up to tomorrow, and the first starts at a fixed earliest
        // date.
        EXPECT_EQ(period->lastCalendar()->maximumDate(), clock->now().date().addDays(1));
        EXPECT_EQ(period->firstCalendar()->minimumDate(), QDate(2020, 1, 1));
        // A two-day period ending on the older sale's day, so only that sale falls in it.
        period->firstCalendar()->setSelectedDate(older.addDays(-1));
        period->lastCalendar()->setSelectedDate(older);
        return int(QDialog::Accepted);
    });
    // The click opens the dialog, which the handler answers; settle then waits for the reload.
    find<QPushButton>(QStringLiteral("periodButton"))->click();
    settle();
    // The chosen first day becomes the view model's start, and the subtitle shows both ends as
    // dd.MM.yyyy.
    EXPECT_EQ(reports->start().date(), older.addDays(-1));
    EXPECT_EQ(find<QLabel>(QStringLiteral("pageSubtitle"))->text(),
              older.addDays(-1).toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" — ") +
                  older.toString(QStringLiteral("dd.MM.yyyy")));
    // Count, revenue and rows now follow the chosen period: one sale of 10000.
    EXPECT_EQ(valueOf(QStringLiteral("metricCount")), QStringLiteral("1"));
    EXPECT_EQ(valueOf(QStringLiteral("metricRevenue")), moneyText(Money::fromMinor(10000)));
    ASSERT_EQ(page->saleRows().size(), 1);
    EXPECT_EQ(page->saleRows().first()->saleId(), shop.older.id());
}

// The history's return opens the till's dialog on the sale: cancelled, nothing happens; confirmed, the cash
// the sale took leaves the drawer, the rest goes to the card, and the row shows the sale returned.
TEST_F(ReportScreensTest, AReturnFromTheHistoryOpensTheTillsDialogOnTheSale)
{
    const Product cheese = test::goods(*repo, QStringLiteral("Сыр «Российский»"), 79900, 5, QStringLiteral("кг"));
    // 1 198,50 paid: 1 000,00 by card, 198,50 in cash.
    const Sale sale = test::sellAt(*repo, *clock, clock->now().addSecs(-600), {CartItem(cheese, 1.5)},
                                   Money::fromMinor(100000));
    inventory->load();
    ReportsView* page = openReports();
    SaleRow* row = rowOf(page, sale.id());
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->returnButton(), nullptr);
    // Cash in the drawer before any return, the baseline for both attempts.
    const Money drawer = repo->cashOnHand();

    QString title, split;
    bool confirm = false;
    // The handler shows the dialog so its labels lay out, chooses all lines and a reason, then
    // rejects or confirms according to confirm. Title and split are read either way.
    Dialogs::setExecHandler([&](QDialog& shown) {
        auto* dialog = qobject_cast<ReturnDialog*>(&shown);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->show();
        settle();
        title = dialog->findChild<QLabel*>(QStringLiteral("returnSaleTitle"))->text();
        dialog->findChild<QPushButton*>(QStringLiteral("returnAll"))->click();
        split = dialog->findChild<QLabel*>(QStringLiteral("returnSplit"))->text();
        dialog->findChild<QComboBox*>(QStringLiteral("returnReason"))->setCurrentIndex(1);
        if (!confirm)
            return int(QDialog::Rejected);
        dialog->confirmButton()->click();
        return int(QDialog::Accepted);
    });
    row->returnButton()->click();
    settle();
    // 1.5 kg × 79900 = 119850 for the title. The split returns the card's 100000 to the card and
    // the remaining 19850 from the drawer.
    EXPECT_EQ(title, QStringLiteral("Чек №%1 · ").arg(sale.id()) + moneyText(Money::fromMinor(119850)));
    EXPECT_EQ(split, QStringLiteral("из кассы <b>") + moneyText(Money::fromMinor(19850)) +
                         QStringLiteral("</b> · на карту <b>") + moneyText(Money::fromMinor(100000)) +
                         QStringLiteral("</b>"));
    EXPECT_EQ(repo->cashOnHand(), drawer); // cancelled: nothing happened

    // Second attempt with the same handler, now confirming.
    confirm = true;
    rowOf(page, sale.id())->returnButton()->click();
    settle();
    // Only the cash part leaves the drawer.
    EXPECT_EQ(drawer - repo->cashOnHand(), Money::fromMinor(19850));
    // The returned 1.5 kg is back, so stock reads 5 again through the inventory view model.
    EXPECT_DOUBLE_EQ(inventory->activeProducts().first().stock(), 5.0);
    // The row is looked up afresh and must now show a struck-out title, a return marker and no
    // return button.
    row = rowOf(page, sale.id());
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->titleLabel()->font().strikeOut());
    EXPECT_TRUE(row->subtitleLabel()->text().endsWith(QStringLiteral(" · Возврат")));
    EXPECT_EQ(row->returnButton(), nullptr);
}

TEST_F(ReportScreensTest, AReturnTheDrawerCannotCoverSaysSoAndCannotBeConfirmed)
{
    const Product cheese = test::goods(*repo, QStringLiteral("Сыр"), 79900, 5, QStringLiteral("кг"));
    const Sale sale = test::sellAt(*repo, *clock, clock->now().addSecs(-600), {CartItem(cheese, 1)});
    // Collecting the whole drawer leaves no cash, so the return's cash part cannot be paid out.
    repo->moveCash(repo->cashOnHand(), QStringLiteral("Инкассация"), CashMovementType::collection);
    ReportsView* page = openReports();
    QString refusal;
    bool confirmable = true;
    // After choosing all lines, the handler only reads the error line and the confirm button's
    // state, then cancels.
    Dialogs::setExecHandler([&](QDialog& shown) {
        auto* dialog = qobject_cast<ReturnDialog*>(&shown);
        dialog->show();
        settle();
        dialog->findChild<QPushButton*>(QStringLiteral("returnAll"))->click();
        refusal = dialog->errorLine()->text();
        confirmable = dialog->confirmButton()->isEnabled();
        return int(QDialog::Rejected);
    });
    rowOf(page, sale.id())->returnButton()->click();
    settle();
    EXPECT_EQ(refusal, QStringLiteral("В кассе недостаточно наличных для возврата"));
    EXPECT_FALSE(confirmable);
    // Nothing was returned, so the row still offers a return.
    EXPECT_NE(rowOf(page, sale.id())->returnButton(), nullptr);
}

TEST_F(ReportScreensTest, EachRightHidesWhatItHides)
{
    littleShop();
    struct Case
    {
        // Each case is a comma-separated permission string and what it should reveal: cost
        // figures, send and print, and return buttons.
        const char* permissions;
        bool costs;
        bool send;
        bool returns;
    };
    const QList<Case> cases = {
        {"view_reports", false, false, false},
        {"view_reports,view_costs", true, false, false},
        {"view_reports,send_reports", false, true, false},
        {"view_reports,returns", false, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh cashier per case, numbered so names differ, with exactly the listed permissions.
        const qint64 id = addEmployee(QStringLiteral("Сотрудник %1").arg(++n), QStringLiteral("cashier"),
                                      QString::fromLatin1(c.permissions));
        actAs(id);
        // Failures inside the loop are labelled with the case's permissions.
        SCOPED_TRACE(c.permissions);
        // Each page opens in a new window, so widgets from the previous case are gone.
        window.reset();
        openDashboard();
        EXPECT_EQ(find(QStringLiteral("metricProfit")) != nullptr, c.costs);
        EXPECT_EQ(find(QStringLiteral("metricStockValue")) != nullptr, c.costs);
        // The average check needs no cost data and is shown in every case.
        EXPECT_NE(find(QStringLiteral("metricAvgCheck")), nullptr);

        window.reset();
        ReportsView* page = openReports();
        EXPECT_TRUE(shown(QStringLiteral("periodButton")));
        EXPECT_EQ(shown(QStringLiteral("sendButton")), c.send);
        // Printing follows the send right, not a separate one.
        EXPECT_EQ(shown(QStringLiteral("printButton")), c.send);
        // The file carries cost and profit columns.
        EXPECT_EQ(shown(QStringLiteral("exportButton")), c.costs);
        EXPECT_EQ(find(QStringLiteral("metricProfit")) != nullptr, c.costs);
        auto* employees = page->findChild<CollapsibleSection*>(QStringLiteral("controlEmployees"));
        ASSERT_NE(employees, nullptr);
        // Profit text appears in the employees section, the ABC card and each sale row only with
        // the cost right.
        EXPECT_EQ(textsOf(employees).contains(QStringLiteral("прибыль")), c.costs);
        EXPECT_EQ(textsOf(find(QStringLiteral("abcCard"))).contains(QStringLiteral("маржа")), c.costs);
        ASSERT_FALSE(page->saleRows().isEmpty());
        for (SaleRow* row : page->saleRows()) {
            // Return buttons follow the returns right on every row.
            EXPECT_EQ(row->returnButton() != nullptr, c.returns);
            EXPECT_EQ(row->subtitleLabel()->text().contains(QStringLiteral("Прибыль")), c.costs);
        }
    }
}

TEST_F(ReportScreensTest, TheHistoryShows200Of230SalesAndSaysWhereTheOther30Are)
{
    // Sales are inserted straight into the table, a minute apart going back, each 1000 minor
    // units, so the expected total is 230 × 1000 = 230000.
    for (int i = 0; i < 230; ++i)
        db().run(QStringLiteral("INSERT INTO sales (total_minor, payment_method, created_at) VALUES (1000, 'card', ?)"),
                 {Period::formatForSql(clock->now().addSecs(-60 * (i + 1)))});
    ReportsView* page = openReports();
    // The history keeps 200 rows. Its line still counts and totals all 230, and the note names the
    // 30 left out.
    EXPECT_EQ(page->saleRows().size(), 200);
    EXPECT_EQ(find<QLabel>(QStringLiteral("salesHistoryLine"))->text(),
              QStringLiteral("230 продаж на ") + moneyText(Money::fromMinor(230000)) +
                  QStringLiteral(" · ниже показаны последние 200"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("salesHistoryMore"))->text(),
              QStringLiteral("Остальные 30 продаж не показаны, но входят в итог и в выгрузку CSV. Чтобы увидеть их, "
                             "выберите период короче."));
}

TEST_F(ReportScreensTest, TheSectionsDialogStartsWithAllAndKeepsTheOrderOfChoosing)
{
    // The dialog is built directly, without exec, so its boxes can be clicked in place.
    ReportSectionsDialog dialog(QStringLiteral("Что напечатать"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Что напечатать"));
    EXPECT_EQ(dialog.width(), 520);
    EXPECT_TRUE(dialog.allBox()->isChecked());
    // It starts with every section chosen.
    EXPECT_EQ(dialog.chosen(), ReportSectionValue::all());
    dialog.allBox()->click();
    // Unticking all leaves none chosen and disables continue.
    EXPECT_TRUE(dialog.chosen().isEmpty());
    EXPECT_FALSE(dialog.continueButton()->isEnabled());
    dialog.sectionBox(ReportSection::cash)->click();
    dialog.sectionBox(ReportSection::summary)->click();
    // Cash is clicked before summary and stays first, so the list keeps the click order.
    EXPECT_EQ(dialog.chosen(), (QList<ReportSection>{ReportSection::cash, ReportSection::summary}));
    EXPECT_TRUE(dialog.continueButton()->isEnabled());
    EXPECT_FALSE(dialog.allBox()->isChecked());
    dialog.sectionBox(ReportSection::cash)->click();
    dialog.sectionBox(ReportSection::summary)->click();
    // Unticking both again leaves nothing chosen.
    EXPECT_FALSE(dialog.continueButton()->isEnabled());
    dialog.allBox()->click();
    EXPECT_TRUE(dialog.continueButton()->isEnabled());
    // Ticking all again restores all nine sections.
    EXPECT_EQ(dialog.chosen().size(), 9);
}

TEST_F(ReportScreensTest, PrintSendAndExportReportTheirOutcome)
{
    const Little shop = littleShop();
    ReportsView* page = openReports();
    // Every sections dialog is answered by choosing summary alone.
    const auto chooseSections = [](QDialog& dialog) {
        auto* sections = qobject_cast<ReportSectionsDialog*>(&dialog);
        EXPECT_NE(sections, nullptr);
        sections->allBox()->click();
        sections->sectionBox(ReportSection::summary)->click();
        return int(QDialog::Accepted);
    };
    Dialogs::setExecHandler(chooseSections);

    // A successful send records one period starting at the view model's start and shows a snack,
    // and busy clears afterwards.
    find<QPushButton>(QStringLiteral("sendButton"))->click();
    settle();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].first, reports->start().date());
    EXPECT_EQ(snack(), QStringLiteral("Отчёт отправлен по почте"));
    EXPECT_FALSE(page->busy());
    // The hook now throws, and the page shows the error's message as the snack.
    sendFailure = QStringLiteral("Укажите электронную почту получателя");
    find<QPushButton>(QStringLiteral("sendButton"))->click();
    settle();
    EXPECT_EQ(snack(), sendFailure);

    // Printing the report sends one job to the fake platform; printing a sale row adds a second
    // job with its own name.
    find<QPushButton>(QStringLiteral("printButton"))->click();
    settle();
    ASSERT_EQ(platform->jobs.size(), 1);
    EXPECT_EQ(platform->jobs[0].jobName, QStringLiteral("Контрольный отчёт"));

    rowOf(page, shop.today.id())->printButton()->click();
    settle();
    ASSERT_EQ(platform->jobs.size(), 2);
    EXPECT_EQ(platform->jobs[1].jobName, QStringLiteral("Товарный чек"));

    // Export reports the saved file's path after a fixed prefix. The path is cut out and must
    // exist.
    find<QPushButton>(QStringLiteral("exportButton"))->click();
    settle();
    ASSERT_TRUE(snack().startsWith(QStringLiteral("CSV сохранён: "))) << snack().toStdString();
    EXPECT_TRUE(QFileInfo::exists(snack().mid(QStringLiteral("CSV сохранён: ").size())));
}

TEST_F(ReportScreensTest, ThePagesStandUnderTheirDestinations)
{
    // A logged-in session is needed before the shell is built.
    SessionViewModel session(*repo);
    session.initialize();
    session.login(QStringLiteral("2793"));
    DesktopShell::Hooks shellHooks;
    // Each register call adds its pages to the shell's hooks under their keys.
    registerDashboardPages(shellHooks, *reports);
    registerReportPages(shellHooks, *reports, hooks());
    DesktopShell shell(session, shellHooks);
    shell.resize(1366, 800);
    shell.show();
    // Selecting a key must bring the matching page type to the front.
    shell.selectKey(QStringLiteral("dashboard"));
    settle();
    EXPECT_NE(qobject_cast<DashboardView*>(shell.currentPage()), nullptr);
    shell.selectKey(QStringLiteral("reports"));
    settle();
    EXPECT_NE(qobject_cast<ReportsView*>(shell.currentPage()), nullptr);
}

TEST_F(ReportScreensTest, ScreenshotsOfTheDashboardAndTheReportsOfAMonthsTrade)
{
    // A month of a small grocery's trade by two people, up to this morning.
    const qint64 maria = addEmployee(QStringLiteral("Мария Иванова"), QStringLiteral("cashier"),
                                     QStringLiteral("sell,cash,returns,view_reports"));
    const QList<Product> goods = test::groceryGoods(*repo);
    actAs(maria);
    // The second seller opens a shift and sells before the administrator does.
    repo->openShift(maria);
    const QDateTime end(clock->now().date(), QTime(0, 0));
    // Both sellers' months run up to midnight of today, and the clock then moves to late morning.
    test::sellMonth(*repo, *clock, goods, end, 9, 20240501);
    actAs(administratorId);
    test::sellMonth(*repo, *clock, goods, end, 4, 77);
    clock->set(QDateTime(end.date(), QTime(11, 40)));
    // One of the last day's sales is returned, so a returned row appears in the history shots.
    const QList<Sale> recent = repo->listSales(clock->now().addDays(-1), clock->now());
    repo->returnSale(recent[3].id());

    SessionViewModel session(*repo);
    session.initialize();
    session.login(QStringLiteral("2793"));
    DesktopShell::Hooks shellHooks;
    registerDashboardPages(shellHooks, *reports);
    registerReportPages(shellHooks, *reports, hooks());
    // The window takes ownership of the shell, so TearDown destroys it before the view models.
    auto* shell = new DesktopShell(session, shellHooks);
    window.reset(shell);
    shell->resize(1366, 900);
    shell->show();
    shell->selectKey(QStringLiteral("dashboard"));
    settle();
    // More than 300 sales confirm the month was generated before any picture is taken.
    ASSERT_GT(reports->salesCount(), 300);

    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    // Each save settles first, so a resize or a newly shown dialog is laid out before grab.
    const auto save = [&](QWidget* widget, const QString& name) {
        settle();
        EXPECT_TRUE(widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")))) << name.toStdString();
    };
    save(shell, QStringLiteral("dashboard-1366"));
    // A taller window captures the whole page, and the height goes back to 900 afterwards.
    shell->resize(1366, 1500);
    save(shell, QStringLiteral("dashboard-1366-full"));
    shell->resize(1366, 900);
    shell->selectKey(QStringLiteral("reports"));
    settle();
    save(shell, QStringLiteral("reports-1366"));
    shell->resize(1366, 2600);
    save(shell, QStringLiteral("reports-1366-full"));
    shell->resize(1366, 900);
    settle();
    // The dialogs are shown, not executed, so no handler is involved and they can be grabbed.
    ReportSectionsDialog sections(QStringLiteral("Что отправить по почте"), shell);
    sections.show();
    save(&sections, QStringLiteral("reports-sections"));
    ReportPeriodDialog period(reports->start().date(), reports->end().date(), clock->now().date(), shell);
    period.show();
    save(&period, QStringLiteral("reports-period"));
}

TEST_F(ReportScreensTest, QuantitiesAreShownInEachProductsOwnUnitAndNumbersTheOneWay)
{
    // Cheese sells by the kilogram: 100 kg, then 14.5 kg, make 114.5, shown with two decimals.
    const Product cheese =
        test::goods(*repo, QStringLiteral("Сыр «Российский» весовой"), 100000, 200, QStringLiteral("кг"));
    const Product bread =
        test::goods(*repo, QStringLiteral("Хлеб ржаной"), 5000, 20, QStringLiteral("шт"), 19);
    test::sellAt(*repo, *clock, clock->now().addSecs(-7200), {CartItem(cheese, 100), CartItem(bread, 3)});
    test::sellAt(*repo, *clock, clock->now().addSecs(-3600), {CartItem(cheese, 14.5)});
    // Expected texts are written with '_', which is turned into a no-break space here.
    const auto nb = [](QString text) { return text.replace(QLatin1Char('_'), QChar(0x00A0)); };

    openDashboard();
    const QString best = textsOf(find(QStringLiteral("bestSellersCard")));
    EXPECT_TRUE(best.contains(nb(QStringLiteral("114,50_кг")))) << best.toStdString();
    EXPECT_TRUE(best.contains(nb(QStringLiteral("3_шт")))) << best.toStdString();
    // The piece unit appears without a trailing full stop.
    EXPECT_FALSE(best.contains(QStringLiteral("шт."))) << best.toStdString();
    const QString low = textsOf(find(QStringLiteral("runningOutCard")));
    EXPECT_TRUE(low.contains(nb(QStringLiteral("Минимум: 19_шт")))) << low.toStdString();
    // Bread has 20 − 3 = 17 left against a minimum of 19.
    EXPECT_TRUE(low.contains(nb(QStringLiteral("17_шт")))) << low.toStdString();

    openReports();
    const QString top = textsOf(find(QStringLiteral("topProductsCard")));
    EXPECT_TRUE(top.contains(nb(QStringLiteral("114,50_кг")))) << top.toStdString();
    // Cheese revenue is 114.5 × 100000 = 11450000.
    EXPECT_TRUE(top.contains(moneyText(Money::fromMinor(11450000)))) << top.toStdString();
    const QString abc = textsOf(find(QStringLiteral("abcCard")));
    // Cheese takes 11450000 of 11465000 in revenue, 99.87 %, shown to one decimal as 99,9.
    EXPECT_TRUE(abc.contains(QStringLiteral("99,9 % выручки"))) << abc.toStdString();
}

TEST_F(ReportScreensTest, TheChartsAxesGroupTheirFigures)
{
    SalesChart chart;
    // One day of 1 234 567,00 revenue with 40 receipts, in a three-day range.
    chart.setSales({{QDate(2024, 3, 2), 40, Money::fromMinor(123456700)}}, QDate(2024, 3, 1),
                   QDate(2024, 3, 3));
    chart.resize(900, 320);
    chart.show();
    QCoreApplication::processEvents();
    // grab forces the first paint, which lays out the axes.
    chart.grab(); // the chart lays its axes out when first drawn
    auto* view = chart.findChild<QChartView*>();
    ASSERT_NE(view, nullptr);
    QStringList labels;
    for (const QGraphicsItem* item : view->scene()->items()) {
        // Every text item in the scene counts as a label, whether on an axis or not.
        if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item))
            labels << text->document()->toRawText(); // toPlainText would turn no-break spaces to plain ones
    }
    // 1 234 567,00 a day: the revenue axis goes up to 2 000 000 and the receipts' to 50 000.
    EXPECT_TRUE(labels.contains(QStringLiteral("2\u00A0000\u00A0000")))
        << labels.join(QLatin1Char('|')).toStdString();
    // Both axis tops group their digits with no-break spaces.
    EXPECT_TRUE(labels.contains(QStringLiteral("50\u00A0000")))
        << labels.join(QLatin1Char('|')).toStdString();
    // No label may hold four digits in a row, so every figure of a thousand or more must be
    // grouped.
    for (const QString& label : labels)
        EXPECT_FALSE(label.contains(QRegularExpression(QStringLiteral("\\d{4}")))) << label.toStdString();
}

TEST_F(ReportScreensTest, TheChartShowsEveryDayOfAShortPeriodAndMonthsOfALongOne)
{
    SalesChart chart;
    const QList<DailySales> days = {
        {QDate(2024, 1, 31), 2, Money::fromMinor(30001)},
        {QDate(2024, 2, 1), 1, Money::fromMinor(10000)},
        {QDate(2024, 2, 29), 3, Money::fromMinor(20000)},
    };
    // Thirty-one days from the range start to its end, one bar each. The first day has no sale.
    chart.setSales(days, QDate(2024, 1, 30), QDate(2024, 2, 29));
    ASSERT_EQ(chart.barCount(), 31);
    EXPECT_EQ(chart.barLabel(0), QStringLiteral("30.01"));
    // Index 1 is the first day with sales. Its tooltip's average is 30001 / 2 = 15000.5, shown as
    // 15001.
    EXPECT_EQ(chart.revenueAt(1), Money::fromMinor(30001));
    EXPECT_EQ(chart.revenueAt(2), Money::fromMinor(10000));
    // Index 3 is a day without sales and shows zero.
    EXPECT_EQ(chart.revenueAt(3), Money());
    EXPECT_EQ(chart.tooltipText(1), QStringLiteral("31.01.2024\nВыручка: ") + moneyText(Money::fromMinor(30001)) +
                                        QStringLiteral("\nПродаж: 2\nСредний чек: ") +
                                        moneyText(Money::fromMinor(15001)));

    // A year is read by month: the days of a month add up.
    chart.setSales(days, QDate(2023, 3, 1), QDate(2024, 2, 29));
    // Over a year, bars are months: twelve of them, the last being the month of the range end.
    ASSERT_EQ(chart.barCount(), 12);
    EXPECT_EQ(chart.barLabel(11), QStringLiteral("февр. 24"));
    // That month's two days add up, 10000 + 20000 = 30000 and 1 + 3 = 4 sales. The January day
    // falls in the bar before.
    EXPECT_EQ(chart.revenueAt(11), Money::fromMinor(30000));
    EXPECT_TRUE(chart.tooltipText(11).startsWith(QStringLiteral("февраль 2024\n")));
    EXPECT_TRUE(chart.tooltipText(11).contains(QStringLiteral("Продаж: 4")));
}
