#pragma once
// Screens layer: one patent with its period and cost.

#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;

namespace vildo {

class TaxesViewModel;

// «Патент»: saves through the taxes state on "Сохранить" and closes; a failure is shown in the dialog,
// which stays open.
class PatentDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PatentDialog(TaxesViewModel& taxes, QWidget* parent = nullptr);

    void save();
    void changePeriod();
    void setPeriod(const QDate& first, const QDate& last);

private:
    TaxesViewModel& m_taxes;
    QDate m_first;
    QDate m_last;
    QLineEdit* m_name;
    QLineEdit* m_number;
    QLineEdit* m_cost;
    QLabel* m_period;
};

} // namespace vildo
