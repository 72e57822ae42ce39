#pragma once
// Screens layer: the warehouses of one store and a new one.

#include "domain/org/store.h"

#include <QDialog>

class QLineEdit;
class QVBoxLayout;

namespace vildo {

class AdministrationViewModel;

class WarehousesDialog : public QDialog
{
    Q_OBJECT

public:
    WarehousesDialog(AdministrationViewModel& admin, Store store, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    void add();

private:
    void rebuild();

    AdministrationViewModel& m_admin;
    Store m_store;
    QVBoxLayout* m_list;
    QLineEdit* m_name;
};

} // namespace vildo
