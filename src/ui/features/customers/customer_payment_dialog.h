#pragma once
// Screens layer: money received from or paid back to a customer.

#include "domain/finance/cash.h"
#include "domain/models/models.h"
#include "domain/partners/customer_account.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace vildo {

class CustomersViewModel;

// «Расчёты · …»: the kind, the amount, cash, card or bank, and a comment. Recording closes the dialog;
// a refusal is shown in it and the dialog stays open.
class CustomerPaymentDialog : public QDialog
{
    Q_OBJECT

public:
    CustomerPaymentDialog(CustomersViewModel& customers, const Customer& customer, QWidget* parent = nullptr);

    CustomerPaymentKind kind() const;
    PaymentMethod method() const { return m_method; }
    void setMethod(PaymentMethod method);
    void record();

private:
    CustomersViewModel& m_customers;
    Customer m_customer;
    PaymentMethod m_method = PaymentMethod::cash;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_amount = nullptr;
    QToolButton* m_cash = nullptr;
    QToolButton* m_card = nullptr;
    QToolButton* m_bank = nullptr;
    QLineEdit* m_note = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace vildo
