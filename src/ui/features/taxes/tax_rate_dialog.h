#pragma once
// Screens layer: a dated rate or limit of the owner's region.

#include "domain/tax/tax.h"

#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;
class QToolButton;

namespace vildo {

class TaxesViewModel;

// «Ставка или лимит региона»: which parameter, its value and the day it starts; "Сохранить" adds it through
// the taxes state and closes; a refusal stays in the dialog's error line.
class TaxRateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TaxRateDialog(TaxesViewModel& taxes, QWidget* parent = nullptr);

    void choose(TaxParameterKind kind);
    void setDate(const QDate& date);
    void changeDate();
    void save();

private:
    TaxesViewModel& m_taxes;
    TaxParameterKind m_kind = TaxParameterKind::usnIncomeRate;
    QDate m_date;
    QList<QToolButton*> m_kinds;
    QLabel* m_valueCaption;
    QLineEdit* m_value;
    QLabel* m_hint;
    QLabel* m_dateLabel;
    QLabel* m_error;
};

} // namespace vildo
