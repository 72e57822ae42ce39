#pragma once
// Screens layer: the choice of the stock report's period.

#include <QDate>
#include <QDialog>

class QDateEdit;

namespace vildo {

// Two dates within [earliest, latest]; the end never goes before the start.
class PeriodDialog : public QDialog
{
    Q_OBJECT

public:
    PeriodDialog(const QDate& start, const QDate& end, const QDate& earliest, const QDate& latest,
                 QWidget* parent = nullptr);

    QDate start() const;
    QDate end() const;
    QDateEdit* startField() const { return m_start; }
    QDateEdit* endField() const { return m_end; }

private:
    QDateEdit* m_start;
    QDateEdit* m_end;
};

} // namespace vildo
