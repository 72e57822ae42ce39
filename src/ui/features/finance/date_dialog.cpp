/*
 * Shows one calendar in Russian with weeks starting on Monday, limited to the given range and
 * opened on the current day. "Выбрать", or activating a day in the calendar, accepts the dialog,
 * and date() then reads the marked day.
 */
#include "ui/features/finance/date_dialog.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo {

DateDialog::DateDialog(const QDate& current, const QDate& earliest, const QDate& latest, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dateDialog"));
    setWindowTitle(QStringLiteral("Дата"));
    m_calendar = new QCalendarWidget;
    m_calendar->setObjectName(QStringLiteral("dateCalendar"));
    m_calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The limits go in before the selection, so the selected day is applied within bounds already
    // in place.
    m_calendar->setDateRange(earliest, latest);
    m_calendar->setSelectedDate(current);

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("cancelDate"));
    cancel->setFlat(true);
    auto* choose = new QPushButton(QStringLiteral("Выбрать"));
    choose->setObjectName(QStringLiteral("chooseDate"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(choose, &QPushButton::clicked, this, &QDialog::accept);
    // Activating a day by double-click or Enter accepts at once, without "Выбрать".
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(choose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    layout->addLayout(buttons);
}

QDate DateDialog::date() const
{
    return m_calendar->selectedDate();
}

void DateDialog::setDate(const QDate& date)
{
    m_calendar->setSelectedDate(date);
}

} // namespace vildo
