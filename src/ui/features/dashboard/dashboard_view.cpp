/*
 * Renders the dashboard. The header's refresh button starts loadInSteps, a thin indeterminate bar
 * shows loading, and a scroll area holds content that render rebuilds on each changed signal.
 * While a load is running, render keeps the old content. Otherwise it replaces the content with
 * the backup note, metric cards (profit and stock value only with cost access), the daily sales
 * chart and two lists. placeLists lays the two lists out side by side or stacked by viewport
 * width, after every rebuild and every resize, and load failures are reported through showError.
 */
#include "ui/features/dashboard/dashboard_view.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "ui/core/app_theme.h"
#include "ui/core/icons.h"
#include "ui/core/page_header.h"
#include "ui/core/snack_bar.h"
#include "ui/features/dashboard/sales_chart.h"
#include "ui/features/reports/badge.h"
#include "ui/features/reports/metric_card.h"
#include "ui/features/reports/metric_grid.h"
#include "ui/features/reports/report_widgets.h"
#include "ui/view_models/reports_view_model.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace vildo {

namespace {

// How old the newest backup is, amber after two days without one, and what is wrong with the second folder.
QWidget* backupNote(const BackupAgeLine& line, QWidget* parent)
{
    auto* note = new QWidget(parent);
    note->setObjectName(QStringLiteral("dashboardBackup"));
    auto* layout = new QHBoxLayout(note);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The icon warns for either a stale backup or a second-folder problem.
    const bool warn = line.stale || !line.secondPlaceProblem.isEmpty();
    auto* icon = new QLabel(note);
    icon->setPixmap(materialIcon(warn ? QStringLiteral("warning") : QStringLiteral("backup"),
                                 warn ? reports::amber() : AppTheme::primary(), 20)
                        .pixmap(20, 20));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* age = new QLabel(line.text, note);
    age->setObjectName(QStringLiteral("backupAge"));
    // The age text turns amber only when stale; a folder problem alone leaves it muted and adds
    // its own amber line.
    AppTheme::setTone(age, line.stale ? AppTheme::warningTone : AppTheme::mutedTone);
    texts->addWidget(age);
    // The problem line exists only when there is a message.
    if (!line.secondPlaceProblem.isEmpty()) {
        auto* problem = new QLabel(line.secondPlaceProblem, note);
        problem->setObjectName(QStringLiteral("secondPlaceProblem"));
        problem->setWordWrap(true);
        AppTheme::setTone(problem, AppTheme::warningTone);
        texts->addWidget(problem);
    }
    layout->addLayout(texts, 1);
    return note;
}

} // namespace

DashboardView::DashboardView(ReportsViewModel& reports, QWidget* parent)
    : QWidget(parent), m_reports(reports), m_busy(new QProgressBar(this)), m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("dashboardView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 0);
    layout->setSpacing(12);

    auto* refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("dashboardRefresh"));
    refresh->setIcon(materialIcon(QStringLiteral("refresh"), AppTheme::primary(), 24));
    refresh->setIconSize(QSize(24, 24));
    refresh->setFixedSize(40, 40);
    refresh->setToolTip(QStringLiteral("Обновить"));
    // Unlike pageShown, the button starts a load even while one is already running.
    connect(refresh, &QToolButton::clicked, &m_reports, &ReportsViewModel::loadInSteps);
    layout->addWidget(new PageHeader(QStringLiteral("Сводка"),
                                     QStringLiteral("Главные показатели за выбранные в отчётах 30 дней"), {refresh},
                                     this));

    m_busy->setObjectName(QStringLiteral("dashboardBusy"));
    // A 0–0 range makes QProgressBar run as an indeterminate busy bar.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedHeight(4);
    layout->addWidget(m_busy);

    m_scroll->setObjectName(QStringLiteral("dashboardScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Together with widgetResizable, the content always follows the viewport's width and never
    // scrolls sideways.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_scroll, 1);

    connect(&m_reports, &ReportsViewModel::changed, this, &DashboardView::render);
    connect(&m_reports, &ReportsViewModel::loadFailed, this,
            [this](const QString& message) { showError(this, message); });
    // Renders once before any data arrives: with no summary the bar shows and the content holds
    // only the backup note.
    render();
}

bool DashboardView::busy() const
{
    // isHidden reflects the explicit setVisible call in render, so the answer is right even before
    // the page is on screen.
    return !m_busy->isHidden();
}

void DashboardView::pageShown()
{
    // Skips starting a second load while one is in progress.
    if (!m_reports.loading())
        m_reports.loadInSteps();
}

void DashboardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Measures the scroll viewport, not the page, because that is the width the lists actually
    // get.
    placeLists(m_scroll->viewport()->width());
}

void DashboardView::placeLists(int width)
{
    // m_lists is null when there is no summary, and then there is nothing to place; at or above
    // sideBySideFrom the lists sit in a row, below it they stack.
    if (m_lists)
        m_lists->setDirection(width >= sideBySideFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void DashboardView::render()
{
    // The bar shows while loading, and also while no summary has ever arrived.
    m_busy->setVisible(m_reports.loading() || !m_reports.summary());
    // A read has only begun: the figures on screen stay until the new ones are in.
    if (m_reports.loading() && m_scroll->widget())
        return;
    // Keeps the scroll position so rebuilding does not jump the page back to the top.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // takeWidget releases the old content from the scroll area; deleteLater frees it once control
    // returns to the event loop.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    // Both pointers belonged to the old content and must not outlive it.
    m_chart = nullptr;
    m_lists = nullptr;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("dashboardContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 24);
    column->setSpacing(16);
    try {
        column->addWidget(backupNote(m_reports.backupLine(), content));
    } catch (const std::exception&) {
        // The figures matter more than the note; a failed read of the folders leaves it out.
    }

    if (const auto& summary = m_reports.summary()) {
        const ReportsAccess access = m_reports.access();
        auto* grid = new MetricGrid({{1150, 4, 2.4}, {620, 2, 2.4}, {0, 1, 3}}, content);
        grid->setObjectName(QStringLiteral("dashboardMetrics"));
        QList<MetricCard*> cards;
        // Cards are parented to the grid and collected so setCards receives them in display order.
        auto add = [&](const QString& icon, const QString& label, const QString& name, const QString& value) {
            auto* card = new MetricCard(icon, label, name, grid);
            card->setValue(value);
            cards.append(card);
        };
        add(QStringLiteral("payments"), QStringLiteral("Выручка"), QStringLiteral("metricRevenue"),
            moneyText(summary->revenueMoney()));
        // Without cost access the grid gets two cards instead of four.
        if (access.costs)
            add(QStringLiteral("trending_up"), QStringLiteral("Прибыль"), QStringLiteral("metricProfit"),
                moneyText(summary->profitMoney()));
        add(QStringLiteral("shopping_basket"), QStringLiteral("Средний чек"), QStringLiteral("metricAvgCheck"),
            moneyText(summary->avgCheckMoney()));
        if (access.costs)
            add(QStringLiteral("inventory"), QStringLiteral("Стоимость склада"), QStringLiteral("metricStockValue"),
                moneyText(summary->stockValue));
        grid->setCards(cards);
        column->addWidget(grid);

        QVBoxLayout* chartLayout = nullptr;
        QFrame* chartCard = reports::card(content, chartLayout, QStringLiteral("salesChartCard"));
        chartLayout->addWidget(reports::heading(QStringLiteral("Продажи по дням"), chartCard));
        m_chart = new SalesChart(chartCard);
        m_chart->setSales(m_reports.daily(), m_reports.start().date(), m_reports.end().date());
        chartLayout->addWidget(m_chart);
        column->addWidget(chartCard);

        // Starts as a row; placeLists at the end sets the real direction for the current width.
        m_lists = new QBoxLayout(QBoxLayout::LeftToRight);
        m_lists->setSpacing(16);
        m_lists->addWidget(bestSellers(), 1, Qt::AlignTop);
        m_lists->addWidget(runningOut(), 1, Qt::AlignTop);
        column->addLayout(m_lists);
    }
    column->addStretch();
    m_scroll->setWidget(content);
    // Neither the viewport nor the content fills its own background.
    m_scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    placeLists(m_scroll->viewport()->width());
    // Restored after the new content is set; QScrollBar clamps the value if the new content is
    // shorter.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Called only from the summary branch of render, so summary() is present here. The card has no
// parent until render adds it to m_lists.
QWidget* DashboardView::bestSellers()
{
    QVBoxLayout* layout = nullptr;
    QFrame* card = reports::card(nullptr, layout, QStringLiteral("bestSellersCard"));
    layout->addWidget(reports::heading(QStringLiteral("Хиты продаж"), card));
    const QList<TopProduct>& top = m_reports.summary()->topProducts;
    QColor ground = AppTheme::primary();
    ground.setAlphaF(0.12);
    for (int i = 0; i < top.size(); ++i) {
        // Badges number the products from 1 in the order topProducts gives them.
        auto* badge = new Badge(QString::number(i + 1), AppTheme::primary(), ground, 28);
        const QString sold = quantities::text(top[i].quantity, top[i].unit);
        layout->addWidget(reports::listLine(badge, top[i].name, sold, moneyText(top[i].revenueMoney), card));
    }
    // An empty period gets a note instead of an empty card.
    if (top.isEmpty())
        layout->addWidget(reports::note(QStringLiteral("Продаж за период пока нет"), card));
    layout->addStretch();
    return card;
}

QWidget* DashboardView::runningOut()
{
    QVBoxLayout* layout = nullptr;
    QFrame* card = reports::card(nullptr, layout, QStringLiteral("runningOutCard"));
    const QList<Product>& low = m_reports.summary()->lowStock;
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(reports::heading(QStringLiteral("Заканчивается"), card));
    if (!low.isEmpty()) {
        QColor ground = reports::amber();
        ground.setAlpha(38);
        // The count covers every low-stock product, even when only the first lowStockLimit are
        // listed below.
        auto* count = new Badge(countText(low.size()), reports::amber(), ground, 26, -1, card);
        count->setObjectName(QStringLiteral("runningOutCount"));
        head->addWidget(count);
    }
    head->addStretch();
    layout->addLayout(head);
    // mid returns the whole list when it is shorter than lowStockLimit.
    for (const Product& product : low.mid(0, lowStockLimit)) {
        auto* warning = new QLabel;
        warning->setPixmap(materialIcon(QStringLiteral("warning"), reports::amber(), 22).pixmap(22, 22));
        QLabel* stock = nullptr;
        const QString minimum =
            QStringLiteral("Минимум: ") + quantities::text(product.minStock(), product.unit());
        layout->addWidget(reports::listLine(warning, product.name(), minimum,
                                            quantities::text(product.stock(), product.unit()), card, &stock));
        // listLine hands back its value label through stock, so the current stock can be tinted
        // amber.
        AppTheme::setTone(stock, AppTheme::warningTone);
    }
    if (low.isEmpty())
        layout->addWidget(reports::note(QStringLiteral("Остатки в норме"), card));
    layout->addStretch();
    return card;
}

} // namespace vildo
