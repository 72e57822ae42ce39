#pragma once
// Screens layer: a customer's account and statement.

#include "domain/models/models.h"
#include "domain/partners/customer_account.h"

#include <QDialog>

namespace vildo {

class CustomersViewModel;

// What the customer owes or has paid in advance, the credit still open and the newest statement lines,
// read once when the dialog opens; the card and payment dialogs opened from it do not change it.
class CustomerAccountDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int linesShown = 25;

    CustomerAccountDialog(CustomersViewModel& customers, const Customer& customer, QWidget* parent = nullptr);

    void openCard();
    void openPayment();

private:
    CustomersViewModel& m_customers;
    Customer m_customer;
};

} // namespace vildo
