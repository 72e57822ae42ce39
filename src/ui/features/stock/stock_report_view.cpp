/*
 * Builds the stock report page: a turnover table for a period, the batches whose shelf life is
 * ending and a list of stock problems, each on its own tab. The constructor lays out the widgets
 * once. refresh() fills them from the stock state and rereads the user's rights whenever the state
 * emits changed. load() asks the state to read again each time the page is shown. The rights read
 * last decide whether costs, fix buttons and the costing button appear. Clicks open dialogs for
 * batches, duplicates, reconciliation, the period and the costing method.
 */
#include "ui/features/stock/stock_report_view.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/dialogs.h"
#include "ui/core/icons.h"
#include "ui/core/page_header.h"
#include "ui/core/snack_bar.h"
#include "ui/features/admin/costing_method_dialog.h"
#include "ui/features/stock/batch_list_model.h"
#include "ui/features/stock/batches_dialog.h"
#include "ui/features/stock/duplicate_barcode_dialog.h"
#include "ui/features/stock/period_dialog.h"
#include "ui/features/stock/reconcile_dialog.h"
#include "ui/features/stock/stock_texts.h"
#include "ui/features/stock/turnover_table_model.h"
#include "ui/features/stock/two_line_delegate.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vildo {

namespace {

// Earliest day the period dialog offers; openPeriod also clamps the stored period to it.
const QDate earliestDay(2020, 1, 1);

QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppTheme::setTone(label, AppTheme::mutedTone);
    return label;
}

QLabel* centredNote(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* label = mutedLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QFrame* card(const QString& objectName, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setProperty("card", true);
    return frame;
}

// The 24-pixel icon sits in a 28-pixel square, so every issue card gives its icon the same room.
QLabel* iconLabel(const QString& icon, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(28, 28);
    label->setPixmap(materialIcon(icon, color, 24).pixmap(24, 24));
    return label;
}

} // namespace

StockReportView::StockReportView(StockViewModel& stock, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_stock(stock), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("stockReportView"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    m_costing = textButton(QStringLiteral("Расчёт себестоимости"), QStringLiteral("stockCosting"), this);
    m_costing->setIcon(materialIcon(QStringLiteral("tune"), AppTheme::primary()));
    connect(m_costing, &QPushButton::clicked, this, &StockReportView::openCostingMethod);
    m_period = textButton(QString(), QStringLiteral("stockPeriod"), this);
    m_period->setIcon(materialIcon(QStringLiteral("date_range"), AppTheme::primary()));
    connect(m_period, &QPushButton::clicked, this, &StockReportView::openPeriod);
    m_header = new PageHeader(QStringLiteral("Остатки и движение"), QString(), {m_costing, m_period}, this);
    layout->addWidget(m_header);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("stockTabs"));
    m_tabs->setDocumentMode(true);
    // Tabs must be added in the order of the Tab enum, because refresh sets tab texts by those
    // indices. The last two are added without titles because refresh writes their titles together
    // with counts.
    m_tabs->addTab(buildTurnoverTab(), QStringLiteral("Оборотная ведомость"));
    m_tabs->addTab(buildShelfLifeTab(), QString());
    m_tabs->addTab(buildProblemsTab(), QString());
    layout->addWidget(m_tabs, 1);

    // Each change of the state refills the whole page from it. A failed check arrives as
    // checkFailed and is shown as an error.
    connect(&m_stock, &StockViewModel::changed, this, &StockReportView::refresh);
    connect(&m_stock, &StockViewModel::checkFailed, this,
            [this](const QString& message) { showError(this, message); });
    // Fills the page from whatever the state holds now; the data itself is read in pageShown.
    refresh();
}

void StockReportView::pageShown()
{
    // If the read fails, the error is shown and the page keeps what it showed before.
    load();
}

QWidget* StockReportView::buildTurnoverTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(8);
    auto* row = new QHBoxLayout;
    m_stockValue = new QLabel(tab);
    m_stockValue->setObjectName(QStringLiteral("stockValueLine"));
    m_onlyWithMovement = new QCheckBox(QStringLiteral("Только с движением"), tab);
    m_onlyWithMovement->setObjectName(QStringLiteral("onlyWithMovement"));
    // The checkbox only passes the choice to the state. The table is refilled by refresh, not
    // here.
    connect(m_onlyWithMovement, &QCheckBox::toggled, this,
            [this](bool on) { m_stock.toggleOnlyWithMovement(on); });
    row->addWidget(m_stockValue);
    row->addStretch();
    row->addWidget(m_onlyWithMovement);
    layout->addLayout(row);

    m_turnoverModel = new TurnoverTableModel(this);
    m_turnoverTable = twoLineTable(m_turnoverModel, QStringLiteral("turnoverTable"), tab);
    m_turnoverTable->setCursor(Qt::PointingHandCursor);
    // The clicked row is the model's row index; openBatches checks its range.
    connect(m_turnoverTable, &QTableView::clicked, this,
            [this](const QModelIndex& index) { openBatches(index.row()); });
    layout->addWidget(m_turnoverTable, 1);
    // Shown instead of the table when the period has no rows; refresh switches between the two.
    m_turnoverEmpty =
        centredNote(QStringLiteral("За период движения не было"), QStringLiteral("turnoverEmpty"), tab);
    layout->addWidget(m_turnoverEmpty, 1);
    return tab;
}

QWidget* StockReportView::buildShelfLifeTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 12, 0, 0);
    // The window is the shop's to choose: dairy wants days, tinned goods months.
    auto* window = new QHBoxLayout;
    window->addWidget(new QLabel(QStringLiteral("Партии, у которых срок годности истекает в ближайшие"), tab));
    m_expiryDays = new QSpinBox(tab);
    m_expiryDays->setObjectName(QStringLiteral("expiryDays"));
    m_expiryDays->setRange(0, 365);
    m_expiryDays->setSuffix(QStringLiteral(" дн."));
    m_expiryDays->setValue(m_stock.expiryDays());
    // Connected after setValue, so building the tab does not write the stored value back to the
    // state. If the state refuses a value, the error is shown and the box is set from the state
    // again on the next refresh.
    connect(m_expiryDays, &QSpinBox::valueChanged, this, [this](int days) {
        try {
            m_stock.setExpiryDays(days);
        } catch (const std::exception& error) {
            showError(this, error);
        }
    });
    window->addWidget(m_expiryDays);
    window->addWidget(new QLabel(QStringLiteral("и уже просроченные"), tab));
    window->addStretch();
    layout->addLayout(window);
    m_expiringModel = new BatchListModel(BatchListModel::Kind::expiring, this);
    m_expiringTable = twoLineTable(m_expiringModel, QStringLiteral("expiringTable"), tab);
    layout->addWidget(m_expiringTable, 1);
    m_expiringEmpty = centredNote(
        QStringLiteral("Партий с близким сроком годности нет.\nСрок годности партии указывают в документе "
                       "поступления: «Годен до» или дата изготовления и срок в днях."),
        QStringLiteral("expiringEmpty"), tab);
    layout->addWidget(m_expiringEmpty, 1);
    return tab;
}

QWidget* StockReportView::buildProblemsTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(8);

    // This row shows only while the state is checking; rebuildProblems toggles it.
    m_checking = new QWidget(tab);
    m_checking->setObjectName(QStringLiteral("stockChecking"));
    auto* busy = new QHBoxLayout(m_checking);
    busy->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QProgressBar(m_checking);
    bar->setRange(0, 0); // no figure to show: the bar just runs
    bar->setTextVisible(false);
    bar->setFixedSize(160, 6);
    busy->addWidget(bar);
    busy->addWidget(mutedLabel(QStringLiteral("Сверяем остатки с журналом движений…"), m_checking));
    busy->addStretch();
    layout->addWidget(m_checking);

    auto* scroll = new QScrollArea(tab);
    scroll->setObjectName(QStringLiteral("problemsScroll"));
    // Resizable, so the body takes the scroll area's width and its wrapped labels wrap to that
    // width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_problemsBody = new QWidget(scroll);
    m_problemsLayout = new QVBoxLayout(m_problemsBody);
    m_problemsLayout->setContentsMargins(0, 0, 8, 0);
    m_problemsLayout->setSpacing(8);
    scroll->setWidget(m_problemsBody);
    layout->addWidget(scroll, 1);
    return tab;
}

void StockReportView::load()
{
    try {
        m_stock.load();
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void StockReportView::refresh()
{
    try {
        // access() and costingMethod() can throw. In that case the rights fall back to a
        // value-initialised StockAccess, and the rest of the page still fills from what the state
        // holds.
        m_access = m_stock.access();
        m_header->setSubtitle(QStringLiteral("Себестоимость: ") +
                              stock::costingMethodTitle(m_stock.costingMethod()));
    } catch (const std::exception& error) {
        m_access = {};
        showError(this, error);
    }
    m_period->setText(stock::dayText(m_stock.periodStart()) + QStringLiteral(" — ") +
                      stock::dayText(m_stock.periodEnd()));
    // The costing button needs both the administration state and the right; without either one it
    // stays hidden.
    m_costing->setVisible(m_hooks.admin && m_access.costingMethod);

    const QList<TurnoverRow> rows = m_stock.turnover();
    m_turnoverModel->setRows(rows, m_access.costs);
    // The totals start from a default Money and add each row's value. For example, rows opening at
    // 100 and 250 give "было 350". The line is always built but is shown only with the costs
    // right.
    Money opening;
    Money closing;
    for (const TurnoverRow& row : rows) {
        opening = opening + row.openingValueMoney();
        closing = closing + row.closingValueMoney();
    }
    m_stockValue->setText(
        QStringLiteral("Стоимость склада: было %1, стало %2").arg(moneyText(opening), moneyText(closing)));
    m_stockValue->setVisible(m_access.costs);
    {
        // Blocked so that setting the box from the state does not fire toggled and send the same
        // choice back to the state.
        const QSignalBlocker quiet(m_onlyWithMovement);
        m_onlyWithMovement->setChecked(m_stock.onlyWithMovement());
    }
    m_turnoverTable->setVisible(!rows.isEmpty());
    m_turnoverEmpty->setVisible(rows.isEmpty());

    const QList<Batch>& expiring = m_stock.expiringBatches();
    {
        // The same applies to the days box: without the blocker, valueChanged would call
        // setExpiryDays with the value just read.
        const QSignalBlocker quiet(m_expiryDays);
        m_expiryDays->setValue(m_stock.expiryDays());
    }
    m_expiringModel->setBatches(expiring, m_stock.now(), m_access.costs);
    m_expiringTable->setVisible(!expiring.isEmpty());
    m_expiringEmpty->setVisible(expiring.isEmpty());
    // The shelf-life tab shows the count even at zero, as "Сроки годности (0)".
    m_tabs->setTabText(shelfLifeTab, QStringLiteral("Сроки годности (%1)").arg(expiring.size()));

    // Discrepancies and open issues are counted together. For example, 2 + 1 gives "Проблемы (3)"
    // with a warning icon, while 0 gives the bare title and no icon.
    const qsizetype problems = m_stock.discrepancies().size() + m_stock.openIssues().size();
    m_tabs->setTabText(problemsTab, problems > 0 ? QStringLiteral("Проблемы (%1)").arg(problems)
                                                 : QStringLiteral("Проблемы"));
    m_tabs->setTabIcon(problemsTab,
                       problems > 0 ? materialIcon(QStringLiteral("warning"), AppTheme::error()) : QIcon());
    rebuildProblems();
}

void StockReportView::rebuildProblems()
{
    // Every old card is removed before new ones are built. Widgets go through deleteLater, so a
    // card whose button click led here is not destroyed while that click is still being delivered.
    while (QLayoutItem* item = m_problemsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_checking->setVisible(m_stock.checking());
    const QList<StockDiscrepancy>& discrepancies = m_stock.discrepancies();
    const QList<IntegrityIssue>& issues = m_stock.openIssues();

    // While a check runs and nothing has been found yet, only the progress row shows; the
    // all-clear note waits until the check is done.
    if (discrepancies.isEmpty() && issues.isEmpty()) {
        if (!m_stock.checking())
            m_problemsLayout->addWidget(centredNote(
                QStringLiteral("Расхождений нет: остаток каждого товара\nсовпадает с журналом движений."),
                QStringLiteral("problemsEmpty"), m_problemsBody));
        // The stretch keeps the cards, or the note, at the top of the scroll area.
        m_problemsLayout->addStretch();
        return;
    }

    const auto heading = [this](const QString& text) {
        auto* label = new QLabel(text, m_problemsBody);
        AppTheme::setTextStyle(label, AppTheme::TextStyle::Heading);
        m_problemsLayout->addWidget(label);
    };
    if (!discrepancies.isEmpty()) {
        heading(QStringLiteral("Остаток не сходится с движениями"));
        m_problemsLayout->addWidget(mutedLabel(
            QStringLiteral("Кто-то изменил остаток мимо документов. Программа не исправляет это сама — "
                           "нужно решение администратора."),
            m_problemsBody));
        for (const StockDiscrepancy& product : discrepancies) {
            QFrame* frame = card(QStringLiteral("discrepancyCard"), m_problemsBody);
            auto* row = new QHBoxLayout(frame);
            row->setContentsMargins(16, 10, 12, 10);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto* name = new QLabel(product.name, frame);
            name->setObjectName(QStringLiteral("discrepancyName"));
            QFont bold = name->font();
            bold.setBold(true);
            name->setFont(bold);
            // The difference is the balance minus the journal: a balance of 5 with a journal of 3
            // gives 2, and a balance of 3 with a journal of 5 gives −2.
            auto* line = mutedLabel(QStringLiteral("остаток %1 %2, по движениям %3 — разница %4")
                                        .arg(quantities::number(product.stock, product.unit), product.unit,
                                             quantities::number(product.journal, product.unit),
                                             quantities::number(product.stock - product.journal, product.unit)),
                                    frame);
            line->setObjectName(QStringLiteral("discrepancyLine"));
            texts->addWidget(name);
            texts->addWidget(line);
            row->addLayout(texts, 1);
            // Fix buttons appear only with the fix right, and openReconcile checks the right
            // again.
            if (m_access.fix) {
                auto* fix = filledButton(QStringLiteral("Исправить"), QString(),
                                         QStringLiteral("reconcileButton"), frame);
                fix->setProperty("productId", product.id);
                // product is captured by value, so the click still has its data after the lists
                // are rebuilt.
                connect(fix, &QPushButton::clicked, this, [this, product] { openReconcile(product); });
                row->addWidget(fix, 0, Qt::AlignVCenter);
            }
            m_problemsLayout->addWidget(frame);
        }
    }
    if (!issues.isEmpty()) {
        if (!discrepancies.isEmpty())
            m_problemsLayout->addSpacing(8);
        heading(QStringLiteral("Найдено при обновлении базы"));
        for (const IntegrityIssue& issue : issues) {
            QFrame* frame = card(QStringLiteral("issueCard"), m_problemsBody);
            frame->setProperty("issueId", issue.id);
            auto* row = new QHBoxLayout(frame);
            row->setContentsMargins(12, 10, 12, 10);
            row->setSpacing(12);
            row->addWidget(iconLabel(QStringLiteral("code"), AppTheme::muted(), frame), 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto* details = new QLabel(issue.details, frame);
            details->setObjectName(QStringLiteral("issueDetails"));
            details->setWordWrap(true);
            texts->addWidget(details);
            // Only issues whose kind is "duplicate_barcode" get the scanning warning and the Show
            // button.
            const bool barcode = issue.kind == QLatin1String("duplicate_barcode");
            if (barcode)
                texts->addWidget(mutedLabel(
                    QStringLiteral("При сканировании касса возьмёт первый попавшийся из этих товаров"),
                    frame));
            row->addLayout(texts, 1);
            if (barcode) {
                auto* show = textButton(QStringLiteral("Показать"), QStringLiteral("showDuplicates"), frame);
                connect(show, &QPushButton::clicked, this,
                        [this, details = issue.details] { openDuplicates(details); });
                row->addWidget(show, 0, Qt::AlignVCenter);
            }
            if (m_access.fix) {
                auto* resolve = new QToolButton(frame);
                resolve->setObjectName(QStringLiteral("resolveIssue"));
                resolve->setToolTip(QStringLiteral("Отметить разобранным"));
                resolve->setIcon(materialIcon(QStringLiteral("done"), AppTheme::primary()));
                resolve->setIconSize(QSize(24, 24));
                // Only the id is kept in the lambda. The state resolves the issue by that id, and
                // resolveIssue shows any failure.
                const qint64 id = issue.id;
                connect(resolve, &QToolButton::clicked, this, [this, id] { resolveIssue(id); });
                row->addWidget(resolve, 0, Qt::AlignVCenter);
            }
            m_problemsLayout->addWidget(frame);
        }
    }
    m_problemsLayout->addStretch();
}

void StockReportView::openPeriod()
{
    // The latest day is the day after the state's now() in local time. Both stored dates are
    // clamped into [earliestDay, latest] to match the dialog's range, so a start before
    // earliestDay opens at earliestDay.
    const QDate latest = m_stock.now().toLocalTime().date().addDays(1);
    const auto within = [&](const QDate& day) { return std::clamp(day, earliestDay, latest); };
    PeriodDialog dialog(within(m_stock.periodStart().date()), within(m_stock.periodEnd().date()), earliestDay,
                        latest, this);
    if (Dialogs::exec(dialog) != QDialog::Accepted)
        return;
    try {
        // Both days are passed at 00:00 of the chosen day; if the state refuses them, the error is
        // shown.
        m_stock.setPeriod(QDateTime(dialog.start(), QTime(0, 0)), QDateTime(dialog.end(), QTime(0, 0)));
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void StockReportView::openBatches(int turnoverRow)
{
    // A click on no row gives -1, and the model may have changed since the click, so out-of-range
    // rows do nothing.
    if (turnoverRow < 0 || turnoverRow >= m_turnoverModel->rowCount())
        return;
    const TurnoverRow& row = m_turnoverModel->rowAt(turnoverRow);
    // The costs flag from the last refresh decides what the dialog may show.
    BatchesDialog dialog(m_stock, row.id, row.name, m_access.costs, this);
    Dialogs::exec(dialog);
}

void StockReportView::openDuplicates(const QString& details)
{
    DuplicateBarcodeDialog dialog(m_stock, details, this);
    Dialogs::exec(dialog);
}

void StockReportView::openReconcile(const StockDiscrepancy& product)
{
    // Checked here as well, because the method is public and can be called without the button.
    if (!m_access.fix)
        return;
    ReconcileDialog dialog(m_stock, product, this);
    Dialogs::exec(dialog);
}

void StockReportView::resolveIssue(qint64 id)
{
    try {
        m_stock.resolveIssue(id);
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void StockReportView::openCostingMethod()
{
    // The same double check applies to the costing dialog, since a public call bypasses the
    // button's visibility.
    if (!m_hooks.admin || !m_access.costingMethod)
        return;
    CostingMethodDialog dialog(*m_hooks.admin, this);
    // Refreshed after saving, so the header subtitle names the newly chosen costing method.
    if (Dialogs::exec(dialog) == QDialog::Accepted)
        refresh();
}

} // namespace vildo
