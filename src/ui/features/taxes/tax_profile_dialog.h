#pragma once
// Screens layer: the business form, the tax regime and whether there are employees.

#include <QDialog>

class QButtonGroup;
class QCheckBox;

namespace vildo {

class TaxesViewModel;

// «Налоговый режим»: starts from the stored profile (a regime not chosen yet starts as УСН «Доходы») and
// saves through the taxes state on "Сохранить".
class TaxProfileDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TaxProfileDialog(TaxesViewModel& taxes, QWidget* parent = nullptr);

    void save();

private:
    TaxesViewModel& m_taxes;
    QButtonGroup* m_form;
    QButtonGroup* m_regime;
    QCheckBox* m_employees;
};

} // namespace vildo
