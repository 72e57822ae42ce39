#pragma once
// Screens layer: a customer's card.

#include "domain/models/models.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

namespace vildo {

class CustomersViewModel;

// «Новый покупатель» or «Карточка покупателя». Saving closes the dialog; a refusal is shown in it and
// the dialog stays open with what was typed.
class CustomerDialog : public QDialog
{
    Q_OBJECT

public:
    CustomerDialog(CustomersViewModel& customers, const std::optional<Customer>& customer,
                   QWidget* parent = nullptr);

    const std::optional<Customer>& saved() const { return m_saved; }
    void save();

private:
    CustomersViewModel& m_customers;
    std::optional<Customer> m_customer;
    std::optional<Customer> m_saved;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_inn = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_discount = nullptr;
    QLineEdit* m_limit = nullptr;
    QLineEdit* m_note = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace vildo
