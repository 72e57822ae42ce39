#pragma once
// Screens layer: the stores, the current one, and the way into their warehouses.

#include <QDialog>

class QVBoxLayout;

namespace vildo {

class AdministrationViewModel;
class Store;

class StoresDialog : public QDialog
{
    Q_OBJECT

public:
    explicit StoresDialog(AdministrationViewModel& admin, QWidget* parent = nullptr);

    void makeCurrent(qint64 storeId);
    void editStore(const Store* store);
    void openWarehouses(const Store& store);

private:
    void rebuild();

    AdministrationViewModel& m_admin;
    QVBoxLayout* m_list;
};

} // namespace vildo
