/*
 * Records one paid insurance contribution: an amount, a comment and a payment day that starts as
 * the taxes state's today. The date row opens a picker bounded by the start of 2020 and today.
 * save then passes the day at midnight to the state and closes the dialog only when the state
 * accepts the payment.
 */
#include "ui/features/taxes/contribution_dialog.h"

#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/dialogs.h"
#include "ui/core/field_rows.h"
#include "ui/core/snack_bar.h"
#include "ui/features/finance/date_dialog.h"
#include "ui/view_models/taxes_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vildo {

namespace {

// Captions wrap long text. Hint captions are also muted, as for the example line under the comment
// field.
QLabel* caption(const QString& text, bool hint = false)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    AppTheme::setTextStyle(label, AppTheme::TextStyle::Label);
    if (hint)
        AppTheme::setTone(label, AppTheme::mutedTone);
    return label;
}

} // namespace

ContributionDialog::ContributionDialog(TaxesViewModel& taxes, QWidget* parent)
    : QDialog(parent), m_taxes(taxes)
{
    setObjectName(QStringLiteral("contributionDialog"));
    setWindowTitle(QStringLiteral("Уплаченный страховой взнос"));
    setFixedWidth(400);
    // The widgets are created without a parent and are reparented when they are added to the
    // layout that belongs to this dialog.
    m_amount = new QLineEdit;
    m_amount->setObjectName(QStringLiteral("contributionAmount"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setPlaceholderText(QStringLiteral("0,00"));
    m_note = new QLineEdit;
    m_note->setObjectName(QStringLiteral("contributionNote"));
    m_dateLabel = new QLabel;
    m_dateLabel->setObjectName(QStringLiteral("contributionDate"));
    QHBoxLayout* dateRow =
        changeRow(m_dateLabel, QStringLiteral("changeContributionDate"), this, [this] { changeDate(); });
    QHBoxLayout* buttons = saveButtons(this, QStringLiteral("cancelContribution"), QStringLiteral("Записать"),
                                       QStringLiteral("saveContribution"), [this] { save(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(6);
    layout->addWidget(caption(QStringLiteral("Сумма")));
    layout->addWidget(m_amount);
    layout->addSpacing(6);
    layout->addWidget(caption(QStringLiteral("Комментарий")));
    layout->addWidget(m_note);
    layout->addWidget(caption(QStringLiteral("Например: фиксированный взнос за 3 квартал"), true));
    layout->addSpacing(6);
    layout->addLayout(dateRow);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    // setDate both stores the day and writes the label, so it has to run after m_dateLabel exists.
    setDate(m_taxes.today());
    m_amount->setFocus();
    // Focus is requested now and again on the next turn of the event loop, after the dialog has
    // been shown, because a request made before showing may not take.
    QTimer::singleShot(0, m_amount, qOverload<>(&QWidget::setFocus));
}

void ContributionDialog::setDate(const QDate& date)
{
    m_date = date;
    m_dateLabel->setText(QStringLiteral("Дата оплаты: ") + date.toString(QStringLiteral("dd.MM.yyyy")));
}

void ContributionDialog::changeDate()
{
    // Today comes from the taxes state, the same source as the initial date. Cancelling the picker
    // leaves the current day unchanged.
    DateDialog picker(m_date, QDate(2020, 1, 1), m_taxes.today(), this);
    if (Dialogs::exec(picker) == QDialog::Accepted)
        setDate(picker.date());
}

void ContributionDialog::save()
{
    try {
        // An unreadable amount is zero, which the service refuses in words.
        m_taxes.recordContribution(moneyFrom(m_amount->text()), m_note->text(),
                                   QDateTime(m_date, QTime(0, 0)));
    } catch (const std::exception& error) {
        // A refusal leaves the dialog open with its fields intact. accept is reached only after
        // recordContribution returns.
        showError(this, error);
        return;
    }
    accept();
}

} // namespace vildo
