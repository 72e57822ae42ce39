/*
 * Collects one shop expense (category, amount, payment method, counterparty, document, note and
 * booking day) and passes it to FinanceViewModel::addExpense on "Записать". The booking moment
 * starts as the finance state's now(). It changes only through setDay, which changeDate calls
 * after a DateDialog is accepted. save checks the category locally, lets moneyFrom and the view
 * model reject the rest through exceptions shown in the dialog, and accepts only after a
 * successful add.
 */
#include "ui/features/finance/expense_dialog.h"

#include "core/formatters.h"
#include "domain/finance/cash.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/dialogs.h"
#include "ui/core/field_rows.h"
#include "ui/core/snack_bar.h"
#include "ui/features/finance/date_dialog.h"
#include "ui/view_models/finance_view_model.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vildo {

namespace {

// Stacks a caption in label style, the field and, when hint is non-empty, a muted wrapping note,
// all in a box with zero margins.
QWidget* labelled(const QString& caption, QWidget* field, const QString& hint = {})
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(caption);
    AppTheme::setTextStyle(label, AppTheme::TextStyle::Label);
    layout->addWidget(label);
    layout->addWidget(field);
    if (!hint.isEmpty()) {
        auto* note = new QLabel(hint);
        note->setWordWrap(true);
        AppTheme::setTextStyle(note, AppTheme::TextStyle::Label);
        AppTheme::setTone(note, AppTheme::mutedTone);
        layout->addWidget(note);
    }
    return box;
}

QLineEdit* field(const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

} // namespace

ExpenseDialog::ExpenseDialog(FinanceViewModel& finance, QWidget* parent)
    : QDialog(parent), m_finance(finance), m_spentAt(finance.now())
{
    setObjectName(QStringLiteral("expenseDialog"));
    setWindowTitle(QStringLiteral("Расход магазина"));
    setFixedWidth(460);

    m_category = new QComboBox;
    m_category->setObjectName(QStringLiteral("expenseCategory"));
    // Each item stores the category id as its user data, which save reads back with currentData.
    for (const ExpenseCategory& category : m_finance.categories())
        m_category->addItem(category.name(), category.id());
    // No category is preselected, so the placeholder shows and save refuses until one is chosen.
    m_category->setCurrentIndex(-1);
    m_category->setPlaceholderText(QStringLiteral("Выберите статью"));

    m_amount = field(QStringLiteral("expenseAmount"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setPlaceholderText(QStringLiteral("0,00"));

    m_method = new QButtonGroup(this);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    const QList<std::tuple<QString, QString, PaymentMethod>> methods = {
        {QStringLiteral("Наличные"), QStringLiteral("payCash"), PaymentMethod::cash},
        {QStringLiteral("Со счёта"), QStringLiteral("payBank"), PaymentMethod::bank},
        {QStringLiteral("Картой"), QStringLiteral("payCard"), PaymentMethod::card},
    };
    for (const auto& [text, name, method] : methods) {
        auto* segment = new QPushButton(text);
        segment->setObjectName(name);
        segment->setCheckable(true);
        segment->setFlat(true);
        segment->setProperty("segment", true);
        // The button id is the PaymentMethod's integer value, so checkedId converts straight back
        // to the method in save.
        m_method->addButton(segment, int(method));
        segments->addWidget(segment, 1);
    }
    // One method is checked from the start, and the exclusive group keeps exactly one checked
    // after that.
    m_method->button(int(PaymentMethod::cash))->setChecked(true);

    m_counterparty = field(QStringLiteral("expenseCounterparty"));
    m_document = field(QStringLiteral("expenseDocument"));
    m_note = field(QStringLiteral("expenseNote"));

    m_date = new QLabel;
    m_date->setObjectName(QStringLiteral("expenseDate"));
    QHBoxLayout* dateRow =
        changeRow(m_date, QStringLiteral("changeExpenseDate"), this, [this] { changeDate(); });
    QHBoxLayout* buttons = saveButtons(
        this, QStringLiteral("cancelExpense"), QStringLiteral("Записать"), QStringLiteral("saveExpense"),
        [this] { save(); }, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(labelled(QStringLiteral("Статья расхода"), m_category));
    layout->addWidget(labelled(QStringLiteral("Сумма"), m_amount));
    layout->addLayout(segments);
    layout->addWidget(labelled(QStringLiteral("Кому платим"), m_counterparty));
    layout->addWidget(labelled(QStringLiteral("Документ"), m_document,
                               QStringLiteral("Счёт, чек или акт — понадобится бухгалтеру")));
    layout->addWidget(labelled(QStringLiteral("Комментарий"), m_note));
    layout->addLayout(dateRow);
    layout->addLayout(buttons);

    // Only fills the date label here: the day equals m_spentAt's, so the opening time is kept.
    setDay(m_spentAt.date());
    m_amount->setFocus();
    // The deferred call repeats the focus request once the event loop runs after the dialog is
    // shown.
    QTimer::singleShot(0, m_amount, qOverload<>(&QWidget::setFocus));
}

void ExpenseDialog::setDay(const QDate& day)
{
    // Only a different day resets the time. Picking the day already shown keeps the opening
    // moment, and any other day books at 00:00 of that day.
    if (day != m_spentAt.date())
        m_spentAt = QDateTime(day, QTime(0, 0));
    m_date->setText(QStringLiteral("Дата: ") + m_spentAt.date().toString(QStringLiteral("dd.MM.yyyy")));
}

void ExpenseDialog::changeDate()
{
    // Days can be picked from the start of 2020 up to today by the finance clock.
    DateDialog picker(m_spentAt.date(), QDate(2020, 1, 1), m_finance.now().date(), this);
    if (Dialogs::exec(picker) == QDialog::Accepted)
        setDay(picker.date());
}

void ExpenseDialog::save()
{
    // This check comes before the try block, so the amount is not parsed until a category is
    // chosen.
    if (m_category->currentIndex() < 0) {
        showError(this, QStringLiteral("Выберите статью расхода"));
        return;
    }
    try {
        // Whatever moneyFrom or addExpense throws as std::exception is shown, and the dialog stays
        // open with the typed values.
        m_finance.addExpense(moneyFrom(m_amount->text()), m_category->currentData().toLongLong(),
                             m_counterparty->text(), m_document->text(), m_note->text(),
                             PaymentMethod(m_method->checkedId()), m_spentAt);
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    accept();
}

} // namespace vildo
