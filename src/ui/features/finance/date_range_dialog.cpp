/*
 * Shows two calendars side by side for the first and last day of a period, both built by the
 * calendar helper. A connection keeps the last calendar's minimum equal to the first calendar's
 * selection, and setRange keeps the same rule when both days are set at once. first() and last()
 * read the two selections back after the dialog is accepted.
 */
#include "ui/features/finance/date_range_dialog.h"

#include "ui/core/app_theme.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo {

namespace {

// Both calendars get the same locale, Monday start, hidden week numbers and limits; only the
// object name differs.
QCalendarWidget* calendar(const QString& name, const QDate& earliest, const QDate& latest)
{
    auto* widget = new QCalendarWidget;
    widget->setObjectName(name);
    widget->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    widget->setFirstDayOfWeek(Qt::Monday);
    widget->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    widget->setDateRange(earliest, latest);
    return widget;
}

} // namespace

DateRangeDialog::DateRangeDialog(const QDate& first, const QDate& last, const QDate& earliest,
                                 const QDate& latest, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dateRangeDialog"));
    setWindowTitle(QStringLiteral("Период"));
    m_first = calendar(QStringLiteral("rangeFirst"), earliest, latest);
    m_last = calendar(QStringLiteral("rangeLast"), earliest, latest);
    connect(m_first, &QCalendarWidget::selectionChanged, this,
            [this] { m_last->setMinimumDate(m_first->selectedDate()); });
    setRange(first, last);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    auto* from = new QLabel(QStringLiteral("Первый день"));
    auto* to = new QLabel(QStringLiteral("Последний день"));
    AppTheme::setTextStyle(from, AppTheme::TextStyle::Label);
    AppTheme::setTextStyle(to, AppTheme::TextStyle::Label);
    grid->addWidget(from, 0, 0);
    grid->addWidget(to, 0, 1);
    grid->addWidget(m_first, 1, 0);
    grid->addWidget(m_last, 1, 1);

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("cancelRange"));
    cancel->setFlat(true);
    auto* choose = new QPushButton(QStringLiteral("Выбрать"));
    choose->setObjectName(QStringLiteral("chooseRange"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(choose, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(choose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

QDate DateRangeDialog::first() const
{
    return m_first->selectedDate();
}

QDate DateRangeDialog::last() const
{
    return m_last->selectedDate();
}

void DateRangeDialog::setRange(const QDate& first, const QDate& last)
{
    m_first->setSelectedDate(first);
    // The minimum is raised before last is selected, and it is read back from the first calendar
    // rather than taken from the argument, so it matches the day that calendar actually holds.
    m_last->setMinimumDate(m_first->selectedDate());
    m_last->setSelectedDate(last);
}

} // namespace vildo
