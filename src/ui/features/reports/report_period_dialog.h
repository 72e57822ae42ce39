#pragma once
// Screens layer: choosing the reports period.

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;

namespace vildo {

// Two Russian calendars, first day and last day, from 1 January 2020 to tomorrow.
class ReportPeriodDialog : public QDialog
{
    Q_OBJECT

public:
    ReportPeriodDialog(const QDate& first, const QDate& last, const QDate& today, QWidget* parent = nullptr);

    QDate first() const;
    QDate last() const;
    QCalendarWidget* firstCalendar() const { return m_first; }
    QCalendarWidget* lastCalendar() const { return m_last; }

private:
    void showChoice();

    QCalendarWidget* m_first;
    QCalendarWidget* m_last;
    QLabel* m_choice;
};

} // namespace vildo
