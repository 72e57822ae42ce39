#pragma once
// Screens layer: picking one day.

#include <QDate>
#include <QDialog>

class QCalendarWidget;

namespace vildo {

// A month calendar limited to [earliest, latest]; "Выбрать" accepts the marked day.
class DateDialog : public QDialog
{
    Q_OBJECT

public:
    DateDialog(const QDate& current, const QDate& earliest, const QDate& latest, QWidget* parent = nullptr);

    QDate date() const;
    void setDate(const QDate& date);

private:
    QCalendarWidget* m_calendar;
};

} // namespace vildo
