#pragma once
// Screens layer: a new store or a store's name and address.

#include "domain/org/store.h"

#include <QDialog>

#include <optional>

class QLineEdit;

namespace vildo {

class AdministrationViewModel;

class StoreEditorDialog : public QDialog
{
    Q_OBJECT

public:
    StoreEditorDialog(AdministrationViewModel& admin, std::optional<Store> store, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* addressField() const { return m_address; }
    void save();

private:
    AdministrationViewModel& m_admin;
    std::optional<Store> m_store;
    QLineEdit* m_name;
    QLineEdit* m_address;
};

} // namespace vildo
