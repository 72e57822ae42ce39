#pragma once
// Screens layer: picking a range of days.

#include <QDate>
#include <QDialog>

class QCalendarWidget;

namespace vildo {

// Two month calendars, the first and the last day, both limited to [earliest, latest]; the last day
// cannot be set before the first.
class DateRangeDialog : public QDialog
{
    Q_OBJECT

public:
    DateRangeDialog(const QDate& first, const QDate& last, const QDate& earliest, const QDate& latest,
                    QWidget* parent = nullptr);

    QDate first() const;
    QDate last() const;
    void setRange(const QDate& first, const QDate& last);

private:
    QCalendarWidget* m_first;
    QCalendarWidget* m_last;
};

} // namespace vildo
