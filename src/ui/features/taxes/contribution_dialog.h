#pragma once
// Screens layer: one insurance contribution paid.

#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;

namespace vildo {

class TaxesViewModel;

// «Уплаченный страховой взнос»: records through the taxes state on "Записать" and closes; a failure is
// shown in the dialog, which stays open.
class ContributionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ContributionDialog(TaxesViewModel& taxes, QWidget* parent = nullptr);

    void save();
    void changeDate();
    void setDate(const QDate& date);

private:
    TaxesViewModel& m_taxes;
    QDate m_date;
    QLineEdit* m_amount;
    QLineEdit* m_note;
    QLabel* m_dateLabel;
};

} // namespace vildo
