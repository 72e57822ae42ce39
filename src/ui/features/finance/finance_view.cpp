/*
 * Shows the money page: a period button and an add button in the header, a profit card, and a card
 * listing the period's expenses with their total and a count of those lacking a document. Every
 * changed signal of FinanceViewModel runs render, which reads the model afresh and rebuilds the
 * expense rows. pageShown asks the model to load, and the dialogs opened from the buttons act on
 * the model. Permission flags from the model decide whether the add and delete buttons and the
 * profit card appear.
 */
#include "ui/features/finance/finance_view.h"

#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/core/decorations.h"
#include "ui/core/dialogs.h"
#include "ui/core/icons.h"
#include "ui/core/page_header.h"
#include "ui/core/snack_bar.h"
#include "ui/features/finance/date_range_dialog.h"
#include "ui/features/finance/delete_expense_dialog.h"
#include "ui/features/finance/expense_dialog.h"
#include "ui/features/finance/money_card.h"
#include "ui/features/finance/profit_card.h"
#include "ui/view_models/finance_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vildo {

namespace {

QString dayText(const QDateTime& moment)
{
    // Formats only the date part as dd.MM.yyyy, both for the period button and for row subtitles.
    return moment.date().toString(QStringLiteral("dd.MM.yyyy"));
}

// Rows go later: the delete button of one of them may be the one whose click redraws the list.
void clear(QLayout* layout)
{
    // takeAt(0) empties the layout from the front until it returns null.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            // Hiding and detaching take the row off the page at once; only its destruction waits.
            widget->deleteLater();
        }
        // Deletes the layout item itself; the widget it wrapped is handled above.
        delete item;
    }
}

} // namespace

FinanceView::FinanceView(FinanceViewModel& finance, QWidget* parent) : QWidget(parent), m_finance(finance)
{
    setObjectName(QStringLiteral("financeView"));
    m_period = new QPushButton;
    m_period->setObjectName(QStringLiteral("financePeriod"));
    m_period->setFlat(true);
    m_period->setIcon(materialIcon(QStringLiteral("date_range"), AppTheme::primary()));
    connect(m_period, &QPushButton::clicked, this, &FinanceView::choosePeriod);
    m_add = new QPushButton(QStringLiteral("Расход"));
    m_add->setObjectName(QStringLiteral("addExpense"));
    m_add->setIcon(materialIcon(QStringLiteral("add"), AppTheme::onPrimary()));
    connect(m_add, &QPushButton::clicked, this, &FinanceView::addExpense);

    m_profit = new ProfitCard;
    m_profitGap = new QWidget;
    m_profitGap->setFixedHeight(4);

    QVBoxLayout* body = nullptr;
    // make fills in body, and the title row, note, divider and rows below all go into the card
    // through it.
    QFrame* expenses = MoneyCard::make(QStringLiteral("expensesCard"), body);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Расходы за период"));
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("expensesTotal"));
    AppTheme::setTextStyle(m_total, AppTheme::TextStyle::Heading);
    head->addWidget(title, 1);
    head->addWidget(m_total);
    body->addLayout(head);
    // The text is set in render, which also hides the note while the count is zero.
    m_withoutDocument = MoneyCard::note({}, AppTheme::errorTone, QStringLiteral("withoutDocument"));
    body->addWidget(m_withoutDocument);
    body->addWidget(makeDivider(Qt::Horizontal));
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("expenseList"));
    // Rows are stacked with no spacing or margins; each row's own 8-pixel top and bottom margins
    // space them apart.
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    body->addWidget(rows);

    auto* column = new QWidget;
    column->setMaximumWidth(900);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(12);
    columnLayout->addWidget(m_profit);
    columnLayout->addWidget(m_profitGap);
    columnLayout->addWidget(expenses);
    columnLayout->addStretch(1);
    auto* centred = new QWidget;
    auto* centredLayout = new QHBoxLayout(centred);
    centredLayout->setContentsMargins(0, 0, 0, 16);
    // The column has stretch 100 against 1 for the trailing stretch, so it fills the width up to
    // its 900-pixel maximum and any extra width goes to the right.
    centredLayout->addWidget(column, 100);
    centredLayout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("financeScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(centred);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 0);
    layout->setSpacing(16);
    layout->addWidget(new PageHeader(QStringLiteral("Деньги"),
                                     QStringLiteral("Расходы магазина и управленческая прибыль"),
                                     {m_period, m_add}));
    layout->addWidget(scroll, 1);

    // render is connected before its first direct call, which draws whatever the model holds
    // before pageShown loads.
    connect(&m_finance, &FinanceViewModel::changed, this, &FinanceView::render);
    render();
}

void FinanceView::pageShown()
{
    load();
}

void FinanceView::load()
{
    try {
        // A load failure is shown and not rethrown, and the page keeps its last rendering.
        m_finance.load();
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void FinanceView::render()
{
    const bool manage = m_finance.canManageExpenses();
    m_period->setText(dayText(m_finance.start()) + QStringLiteral(" — ") + dayText(m_finance.end()));
    m_add->setVisible(manage);

    // The card appears only when a report exists and the user may view profit; the gap widget is
    // shown and hidden with it.
    const bool profit = m_finance.profitReport().has_value() && m_finance.canViewProfit();
    if (profit)
        m_profit->setReport(*m_finance.profitReport());
    m_profit->setVisible(profit);
    m_profitGap->setVisible(profit);

    m_total->setText(moneyText(m_finance.expensesTotal()));
    const int undocumented = m_finance.withoutDocument();
    m_withoutDocument->setText(QStringLiteral("Без подтверждающего документа: ") +
                               QString::number(undocumented));
    // With no undocumented expenses the note is hidden rather than reading zero.
    m_withoutDocument->setVisible(undocumented > 0);

    // Old rows are removed before new ones go in, so the list matches the model after every
    // changed signal.
    clear(m_rows);
    if (m_finance.expenses().isEmpty()) {
        auto* empty = new QLabel(QStringLiteral("За период расходов не записано"));
        empty->setObjectName(QStringLiteral("noExpenses"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(0, 16, 0, 16);
        AppTheme::setTone(empty, AppTheme::mutedTone);
        m_rows->addWidget(empty);
        // Only the placeholder is shown for a period with no expenses.
        return;
    }
    for (const Expense& expense : m_finance.expenses())
        m_rows->addWidget(expenseRow(expense, manage));
}

QWidget* FinanceView::expenseRow(const Expense& expense, bool manage)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("expenseRow"));
    row->setProperty("expenseId", expense.id());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(expense.categoryName());
    title->setObjectName(QStringLiteral("expenseTitle"));
    // The subtitle starts with the day and then adds counterparty, document number and note,
    // skipping empty ones, joined by " · ". For example, an expense with only a note reads
    // "dd.MM.yyyy · note".
    QStringList parts{dayText(expense.spentAt())};
    for (const QString& part : {expense.counterparty(), expense.documentNumber(), expense.note()}) {
        if (!part.isEmpty())
            parts << part;
    }
    auto* subtitle = new QLabel(parts.join(QStringLiteral(" · ")));
    subtitle->setObjectName(QStringLiteral("expenseSubtitle"));
    subtitle->setWordWrap(true);
    AppTheme::setTextStyle(subtitle, AppTheme::TextStyle::Label);
    AppTheme::setTone(subtitle, AppTheme::mutedTone);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);

    if (!expense.hasSupportingDocument()) {
        auto* warning = new QLabel;
        warning->setObjectName(QStringLiteral("noDocumentIcon"));
        warning->setPixmap(materialIcon(QStringLiteral("warning"), AppTheme::error()).pixmap(20, 20));
        warning->setToolTip(QStringLiteral("Нет подтверждающего документа"));
        layout->addWidget(warning);
    }
    auto* amount = new QLabel(moneyText(expense.amountMoney()));
    amount->setObjectName(QStringLiteral("expenseAmount"));
    layout->addWidget(amount);
    if (manage) {
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("deleteExpense"));
        remove->setIcon(materialIcon(QStringLiteral("delete"), AppTheme::muted()));
        remove->setToolTip(QStringLiteral("Удалить"));
        // The expense is captured by value, so the handler still holds it after render has
        // replaced the rows.
        connect(remove, &QToolButton::clicked, this, [this, expense] { deleteExpense(expense); });
        layout->addWidget(remove);
    }
    return row;
}

void FinanceView::choosePeriod()
{
    // The last day that can be picked is tomorrow by the finance clock, one day past the limit
    // ExpenseDialog uses for booking.
    const QDate tomorrow = m_finance.now().date().addDays(1);
    DateRangeDialog picker(m_finance.start().date(), m_finance.end().date(), QDate(2020, 1, 1), tomorrow,
                           this);
    if (Dialogs::exec(picker) != QDialog::Accepted)
        return;
    try {
        // Both picked days go in at 00:00, and anything setPeriod throws is shown.
        m_finance.setPeriod(QDateTime(picker.first(), QTime(0, 0)), QDateTime(picker.last(), QTime(0, 0)));
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void FinanceView::addExpense()
{
    ExpenseDialog dialog(m_finance, this);
    // The dialog records the expense itself; here only the success message follows an accept.
    if (Dialogs::exec(dialog) == QDialog::Accepted)
        showSuccess(this, QStringLiteral("Расход записан"));
}

void FinanceView::deleteExpense(const Expense& expense)
{
    // The summary is the category, then " · ", then the formatted amount.
    DeleteExpenseDialog dialog(
        expense.categoryName() + QStringLiteral(" · ") + moneyText(expense.amountMoney()), this);
    if (Dialogs::exec(dialog) != QDialog::Accepted)
        return;
    try {
        // The reason is passed as typed, possibly empty, and any exception from the view model is
        // shown.
        m_finance.deleteExpense(expense.id(), dialog.reason());
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

} // namespace vildo
