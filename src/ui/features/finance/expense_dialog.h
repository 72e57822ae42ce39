#pragma once
// Screens layer: recording one expense of the shop.

#include <QDateTime>
#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;

namespace vildo {

class FinanceViewModel;

// «Расход магазина»: records through the finance state on "Записать" and closes; a failure is shown in
// the dialog, which stays open with what was typed.
class ExpenseDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ExpenseDialog(FinanceViewModel& finance, QWidget* parent = nullptr);

    void save();
    void changeDate();
    // The day the expense is booked on; the moment the dialog opened until another day is picked.
    QDateTime spentAt() const { return m_spentAt; }
    void setDay(const QDate& day);

private:
    FinanceViewModel& m_finance;
    QDateTime m_spentAt;
    QComboBox* m_category;
    QLineEdit* m_amount;
    QButtonGroup* m_method;
    QLineEdit* m_counterparty;
    QLineEdit* m_document;
    QLineEdit* m_note;
    QLabel* m_date;
};

} // namespace vildo
