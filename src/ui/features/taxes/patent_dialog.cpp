/*
 * Edits one patent: the activity, the number, the cost and a validity period that starts as the
 * whole current year by the taxes state's today. changePeriod lets a range picker replace the
 * period. save passes the cost read by moneyFrom together with both days at midnight, and closes
 * only when the state accepts them.
 */
#include "ui/features/taxes/patent_dialog.h"

#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/dialogs.h"
#include "ui/core/field_rows.h"
#include "ui/core/snack_bar.h"
#include "ui/features/finance/date_range_dialog.h"
#include "ui/view_models/taxes_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vildo {

namespace {

// Day and month are written with two digits each, so single-digit days and months get a leading
// zero.
QString dayText(const QDate& day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

PatentDialog::PatentDialog(TaxesViewModel& taxes, QWidget* parent) : QDialog(parent), m_taxes(taxes)
{
    setObjectName(QStringLiteral("patentDialog"));
    setWindowTitle(QStringLiteral("Патент"));
    setFixedWidth(420);
    // The widgets are created without a parent and are reparented when they are added to the
    // dialog's layout.
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("patentName"));
    m_number = new QLineEdit;
    m_number->setObjectName(QStringLiteral("patentNumber"));
    m_cost = new QLineEdit;
    m_cost->setObjectName(QStringLiteral("patentCost"));
    m_cost->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_cost->setPlaceholderText(QStringLiteral("0,00"));
    m_period = new QLabel;
    m_period->setObjectName(QStringLiteral("patentPeriod"));
    QHBoxLayout* periodRow =
        changeRow(m_period, QStringLiteral("changePatentPeriod"), this, [this] { changePeriod(); });
    QHBoxLayout* buttons = saveButtons(this, QStringLiteral("cancelPatent"), QStringLiteral("Сохранить"),
                                       QStringLiteral("savePatent"), [this] { save(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(6);
    layout->addWidget(fieldCaption(QStringLiteral("Вид деятельности")));
    layout->addWidget(m_name);
    layout->addWidget(fieldCaption(QStringLiteral("Номер патента")));
    layout->addWidget(m_number);
    layout->addWidget(fieldCaption(QStringLiteral("Стоимость патента")));
    layout->addWidget(m_cost);
    layout->addSpacing(6);
    layout->addLayout(periodRow);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    // Whatever year the state's today falls in, the period starts as the 1st of January to the
    // 31st of December of that year.
    const int year = m_taxes.today().year();
    setPeriod(QDate(year, 1, 1), QDate(year, 12, 31));
    m_name->setFocus();
    QTimer::singleShot(0, m_name, qOverload<>(&QWidget::setFocus));
}

// The two days and the label are kept together here. The order of first and last is not checked in
// this method.
void PatentDialog::setPeriod(const QDate& first, const QDate& last)
{
    m_first = first;
    m_last = last;
    m_period->setText(QStringLiteral("Период: ") + dayText(first) + QStringLiteral(" — ") + dayText(last));
}

void PatentDialog::changePeriod()
{
    // The current days are passed as the starting selection; cancelling leaves the period as it
    // was.
    DateRangeDialog picker(m_first, m_last, QDate(2020, 1, 1), QDate(2030, 1, 1), this);
    if (Dialogs::exec(picker) == QDialog::Accepted)
        setPeriod(picker.first(), picker.last());
}

void PatentDialog::save()
{
    try {
        // Both ends are sent as midnight of their day, so the last day is passed as its start
        // rather than its end.
        m_taxes.savePatent(moneyFrom(m_cost->text()), m_name->text(), m_number->text(),
                           QDateTime(m_first, QTime(0, 0)), QDateTime(m_last, QTime(0, 0)));
    } catch (const std::exception& error) {
        // On a refusal the dialog stays open and keeps what was typed.
        showError(this, error);
        return;
    }
    accept();
}

} // namespace vildo
