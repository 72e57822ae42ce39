/*
 * Lets the user pick a start day and an end day for the stock report, both inside the given
 * earliest–latest range. One helper builds both date fields. The end field's minimum follows the
 * start field, so the end cannot be set before the start. The caller runs the dialog and, on
 * accept, reads start() and end().
 */
#include "ui/features/stock/period_dialog.h"

#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo {

namespace {

QDateEdit* dateField(const QString& objectName, const QDate& date, const QDate& earliest, const QDate& latest,
                     QWidget* parent)
{
    auto* field = new QDateEdit(parent);
    field->setObjectName(objectName);
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    field->setDateRange(earliest, latest);
    field->setDate(date);
    field->setMinimumWidth(150);
    return field;
}

} // namespace

PeriodDialog::PeriodDialog(const QDate& start, const QDate& end, const QDate& earliest, const QDate& latest,
                           QWidget* parent)
    : QDialog(parent), m_start(dateField(QStringLiteral("periodStart"), start, earliest, latest, this)),
      m_end(dateField(QStringLiteral("periodEnd"), end, earliest, latest, this))
{
    setObjectName(QStringLiteral("periodDialog"));
    setWindowTitle(QStringLiteral("Период"));
    // Set once here for the incoming dates and again on each start change. When the new start lies
    // after the current end, QDateEdit moves the end up to the new minimum.
    m_end->setMinimumDate(m_start->date());
    connect(m_start, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { m_end->setMinimumDate(date); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* heading = new QLabel(windowTitle(), this);
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    layout->addWidget(heading);
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(16);
    form->addRow(QStringLiteral("С"), m_start);
    form->addRow(QStringLiteral("По"), m_end);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = textButton(QStringLiteral("Отмена"), QStringLiteral("periodCancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* apply = filledButton(QStringLiteral("Показать"), QString(), QStringLiteral("periodApply"), this);
    // Default button, so Enter in a date field applies the period.
    apply->setDefault(true);
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
}

QDate PeriodDialog::start() const
{
    return m_start->date();
}

QDate PeriodDialog::end() const
{
    return m_end->date();
}

} // namespace vildo
