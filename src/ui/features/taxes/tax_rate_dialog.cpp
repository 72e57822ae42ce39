/*
 * Dialog that adds one dated regional parameter: the УСН «Доходы» rate, the УСН «Доходы минус
 * расходы» rate or the patent income limit. Three segment buttons call choose, which stores the
 * kind and relabels the value caption and hint. setDate keeps the start day and its label
 * together, and changeDate feeds a DateDialog's result through it. save reads m_kind, m_date and
 * the value field into a TaxParameterChange and hands it to the view model. A refusal stays in the
 * error line and leaves the dialog open. The constructor calls choose and setDate once, so both
 * members hold valid values before any save.
 */
#include "ui/features/taxes/tax_rate_dialog.h"

#include "core/formatters.h"
#include "core/money.h"
#include "ui/core/app_theme.h"
#include "ui/core/choice_segments.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/dialogs.h"
#include "ui/core/error_line.h"
#include "ui/core/field_rows.h"
#include "ui/core/money_field.h"
#include "ui/features/finance/date_dialog.h"
#include "ui/view_models/taxes_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vildo {

namespace {

// The order matters: index i ties together this kind, the object name in the constructor's names
// array and the button at m_kinds[i]. The loops over the segments count exactly three entries.
constexpr TaxParameterKind kinds[] = {TaxParameterKind::usnIncomeRate, TaxParameterKind::usnExpenseRate,
                                      TaxParameterKind::psnIncomeLimit};

// usnIncomeRate breaks out to the final return. That return also covers any value the switch does
// not list.
QString kindSegmentText(TaxParameterKind kind)
{
    switch (kind) {
    case TaxParameterKind::usnExpenseRate:
        return QStringLiteral("Доходы − расходы");
    case TaxParameterKind::psnIncomeLimit:
        return QStringLiteral("Лимит ПСН");
    case TaxParameterKind::usnIncomeRate:
        break;
    }
    return QStringLiteral("Доходы");
}

// The rate ranges shown to the owner are only text here. The limits themselves are checked where
// the change is added, not in this dialog.
QString kindHint(TaxParameterKind kind)
{
    switch (kind) {
    case TaxParameterKind::usnExpenseRate:
        return QStringLiteral("От 5 до 15 %: базовая 15 %, регион может снизить.");
    case TaxParameterKind::psnIncomeLimit:
        return QStringLiteral("Доход по всем патентам за год, в рублях.");
    case TaxParameterKind::usnIncomeRate:
        break;
    }
    return QStringLiteral("От 1 до 6 %: базовая 6 %, регион может снизить.");
}

} // namespace

TaxRateDialog::TaxRateDialog(TaxesViewModel& taxes, QWidget* parent) : QDialog(parent), m_taxes(taxes)
{
    setObjectName(QStringLiteral("taxRateDialog"));
    setWindowTitle(QStringLiteral("Ставка или лимит региона"));
    setFixedWidth(440);
    // These names follow the same order as kinds, so segment i gets kinds[i]'s object name.
    static const char* const names[] = {"rateKindIncome", "rateKindExpense", "rateKindLimit"};
    for (int i = 0; i < 3; ++i) {
        QToolButton* button = segment(kindSegmentText(kinds[i]), QString::fromLatin1(names[i]), this);
        const TaxParameterKind kind = kinds[i];
        // The kind is captured by value, so each segment selects its own parameter rather than the
        // loop's last one.
        connect(button, &QToolButton::clicked, this, [this, kind] { choose(kind); });
        m_kinds << button;
    }
    m_valueCaption = new QLabel;
    AppTheme::setTextStyle(m_valueCaption, AppTheme::TextStyle::Label);
    m_value = amountField(QStringLiteral("taxRateValue"), this);
    m_hint = hintLabel({}, this);
    m_dateLabel = new QLabel;
    m_dateLabel->setObjectName(QStringLiteral("taxRateDate"));
    QHBoxLayout* dateRow =
        changeRow(m_dateLabel, QStringLiteral("changeTaxRateDate"), this, [this] { changeDate(); });
    m_error = errorLabel(QStringLiteral("taxRateError"), this);
    QHBoxLayout* buttons = saveButtons(this, QStringLiteral("cancelTaxRate"), QStringLiteral("Сохранить"),
                                       QStringLiteral("saveTaxRate"), [this] { save(); }, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(6);
    layout->addWidget(segmentRow(m_kinds, this));
    layout->addSpacing(8);
    layout->addWidget(m_valueCaption);
    layout->addWidget(m_value);
    layout->addWidget(m_hint);
    layout->addSpacing(6);
    layout->addLayout(dateRow);
    layout->addWidget(hintLabel(QStringLiteral("Действует с этого дня, пока не начнётся более позднее значение. "
                                               "Ставку своего региона уточните у бухгалтера."),
                                this));
    layout->addWidget(m_error);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    // Checks the income segment and fills the caption and hint. Without this call the caption and
    // hint would stay empty until the owner clicked a segment.
    choose(TaxParameterKind::usnIncomeRate);
    // New rates usually start with a year or a quarter: the next quarter's first day.
    const QDate today = m_taxes.today();
    // Integer division finds the current quarter's first month, and addMonths moves to the next
    // quarter. For example, a day in May gives (5 − 1) / 3 * 3 + 1 = 4, so 1 April, then 1 July. A
    // day in December gives 10, so 1 October, then 1 January of the next year.
    setDate(QDate(today.year(), (today.month() - 1) / 3 * 3 + 1, 1).addMonths(3));
    m_value->setFocus();
}

// The segments are not in a button group, so this method unchecks the others itself. Only the
// limit kind switches the caption to rubles; both rate kinds use percent.
void TaxRateDialog::choose(TaxParameterKind kind)
{
    m_kind = kind;
    for (int i = 0; i < 3; ++i)
        m_kinds[i]->setChecked(kinds[i] == kind);
    m_valueCaption->setText(kind == TaxParameterKind::psnIncomeLimit ? QStringLiteral("Лимит, ₽")
                                                                     : QStringLiteral("Ставка, %"));
    m_hint->setText(kindHint(kind));
}

// save reads m_date, not the label. Every change of day must go through here so the two never
// disagree.
void TaxRateDialog::setDate(const QDate& date)
{
    m_date = date;
    m_dateLabel->setText(QStringLiteral("Действует с ") + date.toString(QStringLiteral("dd.MM.yyyy")));
}

void TaxRateDialog::changeDate()
{
    // The picker is bounded to 2020–2035. A cancelled picker leaves the current day unchanged.
    DateDialog picker(m_date, QDate(2020, 1, 1), QDate(2035, 12, 31), this);
    if (Dialogs::exec(picker) == QDialog::Accepted)
        setDate(picker.date());
}

void TaxRateDialog::save()
{
    // The change starts with a zero rate and an empty limit. Only the member matching m_kind is
    // filled below.
    TaxParameterChange change{m_kind, 0, {}, m_date};
    // Normalises a decimal comma for the rate parser. For example, " 4,5 " becomes "4.5" and
    // parses to 4.5. The limit branch passes the field's own text to moneyFrom instead.
    const QString typed = m_value->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (m_kind == TaxParameterKind::psnIncomeLimit)
        change.limit = moneyFrom(m_value->text());
    else
        // An unreadable rate is zero, which the range check refuses in words.
        change.rate = parseDecimal(typed.isEmpty() ? QStringLiteral("0") : typed).value_or(0);
    // addTaxParameter decides whether the value and day are acceptable. Its exception text goes to
    // the error line, and return keeps the dialog open with the typed value for correction.
    try {
        m_taxes.addTaxParameter(change);
    } catch (const std::exception& error) {
        showRefusal(m_error, error);
        return;
    }
    accept();
}

} // namespace vildo
