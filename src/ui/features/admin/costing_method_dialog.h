#pragma once
// Screens layer: the choice between average and FIFO costing.

#include <QDialog>

class QRadioButton;

namespace vildo {

class AdministrationViewModel;

class CostingMethodDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CostingMethodDialog(AdministrationViewModel& admin, QWidget* parent = nullptr);
    void save();

private:
    AdministrationViewModel& m_admin;
    QRadioButton* m_average;
    QRadioButton* m_fifo;
};

} // namespace vildo
