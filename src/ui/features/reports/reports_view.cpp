/*
 * Shows the reports page for the view model's current period: a header with period, send, print
 * and CSV export actions, a thin busy bar, and a scroll area. render rebuilds the scroll content
 * from scratch on each changed signal. The content is a metric grid, an optional store control
 * card, top products, ABC analysis, slow movers and sales history, and access decides which
 * figures and actions appear. Actions run synchronously through runBusy, which disables the
 * buttons and turns any thrown std::exception into an error message. Showing the page starts a
 * stepped load, and hiding it from within the app tells the model to leave.
 */
#include "ui/features/reports/reports_view.h"

#include "core/errors.h"
#include "core/formatters.h"
#include "core/quantity.h"
#include "data/services/receipt_service.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/core/icons.h"
#include "ui/core/page_header.h"
#include "ui/core/snack_bar.h"
#include "ui/features/pos/return_dialog.h"
#include "ui/features/reports/badge.h"
#include "ui/features/reports/metric_card.h"
#include "ui/features/reports/metric_grid.h"
#include "ui/features/reports/report_period_dialog.h"
#include "ui/features/reports/report_sections_dialog.h"
#include "ui/features/reports/report_widgets.h"
#include "ui/features/reports/sale_row.h"
#include "ui/features/reports/store_control_card.h"
#include "ui/view_models/return_view_model.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vildo {

namespace {

// These cap only the listed rows; the counts and totals written above each list still cover every
// row.
constexpr int abcLimit = 20;
constexpr int slowMoverLimit = 15;

QPushButton* actionButton(const QString& text, const QString& icon, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(materialIcon(icon, AppTheme::primary(), 20), text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    return button;
}

// Only "A" and "B" get their own colours; any other class, "C" included, takes the third.
QColor classColour(const QString& abcClass)
{
    if (abcClass == QLatin1String("A"))
        return QColor(0x2E, 0x7D, 0x32);
    if (abcClass == QLatin1String("B"))
        return QColor(0xEF, 0x6C, 0x00);
    return QColor(0x75, 0x75, 0x75);
}

QString periodText(const QDateTime& start, const QDateTime& end)
{
    return reports::dateText(start) + QStringLiteral(" — ") + reports::dateText(end);
}

} // namespace

ReportsView::ReportsView(ReportsViewModel& reports, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_reports(reports), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("reportsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 0);
    layout->setSpacing(12);

    m_period = actionButton(QStringLiteral("Период"), QStringLiteral("date_range"), QStringLiteral("periodButton"),
                            this);
    connect(m_period, &QPushButton::clicked, this, &ReportsView::choosePeriod);
    m_send = actionButton(QStringLiteral("Отправить"), QStringLiteral("outgoing_mail"),
                          QStringLiteral("sendButton"), this);
    connect(m_send, &QPushButton::clicked, this, &ReportsView::send);
    m_print = actionButton(QStringLiteral("Печать"), QStringLiteral("print"), QStringLiteral("printButton"), this);
    connect(m_print, &QPushButton::clicked, this, &ReportsView::print);
    m_export = actionButton(QStringLiteral("Экспорт CSV"), QStringLiteral("download"),
                            QStringLiteral("exportButton"), this);
    connect(m_export, &QPushButton::clicked, this, &ReportsView::exportCsv);
    m_header = new PageHeader(QStringLiteral("Отчёты"), {}, {m_period, m_send, m_print, m_export}, this);
    layout->addWidget(m_header);

    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("reportsBusy"));
    // A 0..0 range turns the progress bar into an indeterminate busy indicator.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedHeight(4);
    layout->addWidget(m_busy);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("reportsScroll"));
    // With a resizable widget and no horizontal scrolling, the content follows the viewport width,
    // so MetricGrid receives the resizes it lays out by.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_scroll, 1);

    connect(&m_reports, &ReportsViewModel::changed, this, &ReportsView::render);
    connect(&m_reports, &ReportsViewModel::loadFailed, this,
            [this](const QString& message) { showError(this, message); });
    // Rendering once here creates m_content before any load, and render later uses it to tell a
    // first read from a reload.
    render();
}

void ReportsView::pageShown()
{
    // A load already under way is left alone, so showing the page again does not start a second
    // one.
    if (!m_reports.loading())
        m_reports.loadInSteps();
}

void ReportsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Spontaneous hide events come from the window system, such as minimising; only a hide the app
    // itself causes, like switching pages, tells the model to leave.
    if (!event->spontaneous())
        m_reports.leave();
}

bool ReportsView::busy() const
{
    // Uses isHidden rather than isVisible, so the answer does not depend on whether the view
    // itself is on screen.
    return !m_busy->isHidden();
}

QList<SaleRow*> ReportsView::saleRows() const
{
    QList<SaleRow*> rows;
    for (const auto& row : m_rows) {
        if (row)
            rows.append(row);
    }
    return rows;
}

void ReportsView::setWorking(bool working)
{
    m_working = working;
    const bool busy = working || m_reports.loading();
    // The bar also shows while no summary exists yet, but the buttons are disabled only while work
    // or a load runs.
    m_busy->setVisible(busy || !m_reports.summary());
    for (QPushButton* button : {m_period, m_send, m_print, m_export})
        button->setEnabled(!busy);
}

void ReportsView::runBusy(const std::function<void()>& work)
{
    // A second action started while one is running is dropped.
    if (m_working)
        return;
    setWorking(true);
    // The repaint and the event pass let the bar and the disabled buttons draw before the
    // synchronous work blocks the loop. User input is excluded, so no click is handled in between.
    m_busy->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        work();
    } catch (const std::exception& error) {
        showError(this, error);
    }
    // Reached after success and after a caught error alike.
    setWorking(false);
}

void ReportsView::clearContent()
{
    // Rows are forgotten before their widgets go, so saleRows and printSale only see the new list.
    m_rows.clear();
    // takeWidget releases the old content from the scroll area, and deleteLater keeps it alive
    // until control returns to the event loop. A widget of the old content whose signal led here
    // is therefore not destroyed while its slot is still running.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("reportsContent"));
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 8, 24);
    m_column->setSpacing(16);
}

void ReportsView::render()
{
    const ReportsAccess access = m_reports.access();
    m_header->setSubtitle(periodText(m_reports.start(), m_reports.end()));
    // Print follows the send permission too.
    m_send->setVisible(access.send);
    m_print->setVisible(access.send);
    // The file carries cost and profit columns.
    m_export->setVisible(access.costs);
    // Re-evaluates the bar and buttons for the model's new loading state without changing
    // m_working.
    setWorking(m_working);
    // A read has only begun: the figures on screen stay until the new ones are in.
    if (m_reports.loading() && m_content)
        return;

    // The scroll position is kept across the rebuild and restored after the new content is set.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    clearContent();
    // Without a summary only the stretch goes in, leaving an empty page under the busy bar that
    // setWorking shows in that case.
    if (const auto& summary = m_reports.summary()) {
        addMetrics(*summary, access);
        if (const auto& control = m_reports.control())
            m_column->addWidget(new StoreControlCard(*control, access.costs, m_content));
        addTopProducts(*summary);
        addAbc(access);
        addSlowMovers();
        addSalesHistory(access);
    }
    m_column->addStretch();
    m_scroll->setWidget(m_content);
    // Both stop painting their own background, so the page's background shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

void ReportsView::addMetrics(const ReportSummary& summary, const ReportsAccess& access)
{
    // Widths from 1000 px take four columns, from 600 two, and below that one, where ratio 3 keeps
    // the wide cards flatter. Example: without profit there are three cards, which at a grid width
    // of 700 px fill two rows of two columns.
    auto* grid = new MetricGrid({{1000, 4, 2.45}, {600, 2, 2.45}, {0, 1, 3}}, m_content);
    grid->setObjectName(QStringLiteral("reportsMetrics"));
    QList<MetricCard*> cards;
    auto add = [&](const QString& icon, const QString& label, const QString& name, const QString& value) {
        auto* card = new MetricCard(icon, label, name, grid);
        card->setValue(value);
        cards.append(card);
    };
    add(QStringLiteral("payments"), QStringLiteral("Выручка"), QStringLiteral("metricRevenue"),
        moneyText(summary.revenueMoney()));
    // So the grid holds three or four cards, depending on access.costs.
    if (access.costs)
        add(QStringLiteral("trending_up"), QStringLiteral("Прибыль"), QStringLiteral("metricProfit"),
            moneyText(summary.profitMoney()));
    add(QStringLiteral("receipt_long"), QStringLiteral("Продаж"), QStringLiteral("metricCount"),
        countText(summary.salesCount));
    add(QStringLiteral("shopping_basket"), QStringLiteral("Средний чек"), QStringLiteral("metricAvgCheck"),
        moneyText(summary.avgCheckMoney()));
    grid->setCards(cards);
    m_column->addWidget(grid);
}

void ReportsView::addTopProducts(const ReportSummary& summary)
{
    if (summary.topProducts.isEmpty())
        return;
    QVBoxLayout* layout = nullptr;
    QFrame* card = reports::card(m_content, layout, QStringLiteral("topProductsCard"));
    layout->addWidget(reports::heading(QStringLiteral("Продажи по товарам"), card));
    for (const TopProduct& top : summary.topProducts)
        layout->addWidget(reports::listLine(nullptr, top.name, quantities::text(top.quantity, top.unit),
                                            moneyText(top.revenueMoney), card));
    m_column->addWidget(card);
}

void ReportsView::addAbc(const ReportsAccess& access)
{
    const QList<AbcRow>& rows = m_reports.abc();
    if (rows.isEmpty())
        return;
    QVBoxLayout* layout = nullptr;
    QFrame* card = reports::card(m_content, layout, QStringLiteral("abcCard"));
    layout->addWidget(reports::heading(QStringLiteral("ABC-анализ"), card));
    int a = 0, b = 0, c = 0;
    for (const AbcRow& row : rows)
        ++(row.abcClass == QLatin1String("A") ? a : row.abcClass == QLatin1String("B") ? b : c);
    auto* summary =
        reports::note(QStringLiteral("A — товары, дающие первые 80 % выручки (%1 шт.), B — следующие "
                                     "15 % (%2), C — остальные (%3)")
                          .arg(countText(a), countText(b), countText(c)),
                      card);
    summary->setObjectName(QStringLiteral("abcSummary"));
    layout->addWidget(summary);
    for (const AbcRow& row : rows.mid(0, abcLimit)) {
        const QColor colour = classColour(row.abcClass);
        QColor ground = colour;
        // An alpha of 38 out of 255 gives the badge a faint ground of the class colour.
        ground.setAlpha(38);
        QString share = decimalText(row.share, 1) + QStringLiteral(" % выручки");
        if (access.costs) {
            // Profit over revenue as a whole percent, with zero revenue giving 0 instead of
            // dividing. Example: profit 2500 and revenue 10000 minor units give 25.
            const qint64 margin =
                row.revenue.minor() == 0
                    ? 0
                    : qRound64(double(row.profit.minor()) / double(row.revenue.minor()) * 100.0);
            share += QStringLiteral(" · маржа %1 %").arg(countText(margin));
        }
        // Created without a parent; listLine reparents it into the row.
        auto* badge = new Badge(row.abcClass, colour, ground, 28);
        layout->addWidget(reports::listLine(badge, row.name, share, moneyText(row.revenue), card, nullptr, false));
    }
    m_column->addWidget(card);
}

void ReportsView::addSlowMovers()
{
    const QList<SlowMover>& movers = m_reports.slowMovers();
    if (movers.isEmpty())
        return;
    QVBoxLayout* layout = nullptr;
    QFrame* card = reports::card(m_content, layout, QStringLiteral("slowMoversCard"));
    layout->addWidget(reports::heading(QStringLiteral("Не продаётся"), card));
    auto* line = reports::note(countText(movers.size()) +
                                   QStringLiteral(" товаров лежат без продаж за 60 дней, в них ") +
                                   moneyText(m_reports.deadStockValueMoney()),
                               card);
    line->setObjectName(QStringLiteral("slowMoversLine"));
    layout->addWidget(line);
    for (const SlowMover& mover : movers.mid(0, slowMoverLimit)) {
        // A product with no recorded sale gets the never-sold text instead of a date.
        const QString sold = mover.lastSold
                                 ? QStringLiteral("последняя продажа ") + reports::dateText(*mover.lastSold)
                                 : QStringLiteral("ни разу не продавался");
        const QString left =
            quantities::text(mover.stock, mover.unit) + QStringLiteral(" · ") + moneyText(mover.value);
        layout->addWidget(reports::listLine(nullptr, mover.name, sold, left, card, nullptr, false));
    }
    m_column->addWidget(card);
}

// Unlike the other cards this one is always added, with a note in place of rows when the period
// has no sales.
void ReportsView::addSalesHistory(const ReportsAccess& access)
{
    QVBoxLayout* layout = nullptr;
    QFrame* card = reports::card(m_content, layout, QStringLiteral("salesHistoryCard"));
    layout->addWidget(reports::heading(QStringLiteral("История продаж"), card));
    const qint64 count = m_reports.salesCount();
    if (count == 0) {
        layout->addWidget(reports::note(QStringLiteral("Продаж за период нет"), card));
        m_column->addWidget(card);
        return;
    }
    const int limit = ReportsViewModel::recentLimit;
    QString head = countText(count) + QStringLiteral(" продаж на ") + moneyText(m_reports.salesTotalMoney());
    // Above recentLimit the head says only the latest sales are shown, and the closing note names
    // the count − limit sales left out.
    if (count > limit)
        head += QStringLiteral(" · ниже показаны последние %1").arg(countText(limit));
    auto* headLine = reports::note(head, card);
    headLine->setObjectName(QStringLiteral("salesHistoryLine"));
    layout->addWidget(headLine);
    for (const Sale& sale : m_reports.recentSales()) {
        // The return action is offered only when access allows returns and a returns hook exists.
        auto* row = new SaleRow(sale, access.costs, access.returns && m_hooks.returns, card);
        connect(row, &SaleRow::printRequested, this, &ReportsView::printSale);
        connect(row, &SaleRow::returnRequested, this, &ReportsView::returnSale);
        // Kept so printSale can find the row by sale id and saleRows can list the rows.
        m_rows.append(row);
        layout->addWidget(row);
    }
    if (count > limit) {
        auto* more =
            reports::note(QStringLiteral("Остальные %1 продаж не показаны, но входят в итог и в выгрузку "
                                         "CSV. Чтобы увидеть их, выберите период короче.")
                              .arg(countText(count - limit)),
                          card);
        more->setObjectName(QStringLiteral("salesHistoryMore"));
        layout->addWidget(more);
    }
    m_column->addWidget(card);
}

void ReportsView::choosePeriod()
{
    const QDate today = m_reports.today();
    ReportPeriodDialog dialog(m_reports.start().date(), m_reports.end().date(), today, this);
    if (Dialogs::exec(dialog) != QDialog::Accepted)
        return;
    // The range runs from midnight of the first day to 23:59:59 of the last, so both end days are
    // covered whole.
    m_reports.setRangeInSteps(QDateTime(dialog.first(), QTime(0, 0)), QDateTime(dialog.last(), QTime(23, 59, 59)));
}

void ReportsView::send()
{
    ReportSectionsDialog dialog(QStringLiteral("Что отправить по почте"), this);
    if (Dialogs::exec(dialog) != QDialog::Accepted || dialog.chosen().isEmpty())
        return;
    const QList<ReportSection> sections = dialog.chosen();
    runBusy([this, sections] {
        m_reports.sendReport(m_hooks.sendReport, sections);
        // Shown only when sendReport returns; a throw goes to runBusy's error message instead.
        showSuccess(this, QStringLiteral("Отчёт отправлен по почте"));
    });
}

void ReportsView::print()
{
    ReportSectionsDialog dialog(QStringLiteral("Что напечатать"), this);
    if (Dialogs::exec(dialog) != QDialog::Accepted || dialog.chosen().isEmpty())
        return;
    const QList<ReportSection> sections = dialog.chosen();
    runBusy([this, sections] {
        // A build without a documents hook turns the print into a user error, which runBusy shows.
        if (!m_hooks.documents)
            throw UserError(QStringLiteral("Печать недоступна в этой сборке"));
        m_reports.printReport(*m_hooks.documents, sections);
    });
}

void ReportsView::exportCsv()
{
    runBusy([this] {
        const QString path = m_reports.exportCsv();
        showSuccess(this, QStringLiteral("CSV сохранён: ") + QDir::toNativeSeparators(path));
    });
}

void ReportsView::printSale(qint64 saleId)
{
    // Looked up before printing so the catch can tell whether the row is still on screen; with
    // several matches the last one wins.
    QPointer<SaleRow> row;
    for (const auto& candidate : m_rows) {
        if (candidate && candidate->saleId() == saleId)
            row = candidate;
    }
    try {
        if (!m_hooks.receipts)
            throw UserError(QStringLiteral("Печать недоступна в этой сборке"));
        // Not run through runBusy, so the buttons stay enabled and the busy bar is unchanged while
        // the receipt prints.
        m_hooks.receipts->printReceipt(ReceiptData::of(m_reports.saleDetails(saleId)));
    } catch (const std::exception& error) {
        // Only while the sale is still on screen: a reload may have replaced the list meanwhile.
        if (row)
            showError(this, error);
    }
}

void ReportsView::returnSale(qint64 saleId)
{
    if (!m_hooks.returns)
        return;
    // The till's own dialog, opened on this sale: the lines, the quantities and the refund before it is made.
    ReturnDialog dialog(*m_hooks.returns, m_hooks.receipts, saleId, this);
    // The dialog's result is not used; done tells whether a return was made.
    Dialogs::exec(dialog);
    if (m_hooks.returns->done())
        m_reports.load();
}

} // namespace vildo
