/*
 * Offers a modal choice of report period with two calendars, first day and last day, both limited
 * from a fixed earliest date to the day after today. Picking a first day raises the last
 * calendar's minimum. A label under the calendars repeats the chosen range after every change. The
 * caller reads first and last once the dialog is accepted.
 */
#include "ui/features/reports/report_period_dialog.h"

#include "ui/core/app_theme.h"
#include "ui/features/reports/report_widgets.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vildo {

namespace {

// Builds one Monday-first calendar in the Russian locale. The initial day is clamped into the
// allowed range, so a day outside it opens at the nearer bound. std::clamp needs the lower bound
// not to exceed tomorrow.
QCalendarWidget* calendar(const QString& name, const QDate& day, const QDate& tomorrow, QWidget* parent)
{
    auto* widget = new QCalendarWidget(parent);
    widget->setObjectName(name);
    widget->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    widget->setFirstDayOfWeek(Qt::Monday);
    widget->setGridVisible(false);
    widget->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    widget->setDateRange(QDate(2020, 1, 1), tomorrow);
    widget->setSelectedDate(std::clamp(day, QDate(2020, 1, 1), tomorrow));
    return widget;
}

} // namespace

ReportPeriodDialog::ReportPeriodDialog(const QDate& first, const QDate& last, const QDate& today, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("periodDialog"));
    setWindowTitle(QStringLiteral("Период отчёта"));
    setModal(true);
    const QDate tomorrow = today.addDays(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Период отчёта"), this);
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);
    layout->addWidget(title);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    grid->addWidget(reports::note(QStringLiteral("Первый день"), this), 0, 0);
    grid->addWidget(reports::note(QStringLiteral("Последний день"), this), 0, 1);
    m_first = calendar(QStringLiteral("periodFirst"), first, tomorrow, this);
    m_last = calendar(QStringLiteral("periodLast"), last, tomorrow, this);
    // Qt adjusts the selected date when a new minimum passes it, so a given last day earlier than
    // the first opens at the first day.
    m_last->setMinimumDate(m_first->selectedDate());
    grid->addWidget(m_first, 1, 0);
    grid->addWidget(m_last, 1, 1);
    layout->addLayout(grid);
    // The last day never lies before the first.
    connect(m_first, &QCalendarWidget::selectionChanged, this, [this] {
        m_last->setMinimumDate(m_first->selectedDate());
        // Runs after the minimum changes, so the label shows the last day as adjusted.
        showChoice();
    });
    connect(m_last, &QCalendarWidget::selectionChanged, this, &ReportPeriodDialog::showChoice);

    m_choice = new QLabel(this);
    m_choice->setObjectName(QStringLiteral("periodChoice"));
    layout->addWidget(m_choice);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("cancelPeriod"));
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* choose = new QPushButton(QStringLiteral("Выбрать"), this);
    choose->setObjectName(QStringLiteral("choosePeriod"));
    choose->setDefault(true);
    connect(choose, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(choose);
    layout->addLayout(buttons);
    // Fills the label for the initial dates, which no selection signal has reported yet.
    showChoice();
}

QDate ReportPeriodDialog::first() const
{
    return m_first->selectedDate();
}

QDate ReportPeriodDialog::last() const
{
    return m_last->selectedDate();
}

void ReportPeriodDialog::showChoice()
{
    m_choice->setText(reports::dateText(first()) + QStringLiteral(" — ") + reports::dateText(last()));
}

} // namespace vildo
