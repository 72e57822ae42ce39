#pragma once
// Screens layer: one money movement with a supplier.

#include "domain/finance/cash.h"
#include "domain/models/models.h"
#include "domain/partners/supplier_account.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace vildo {

class SuppliersViewModel;

// «Расчёты · …»: the kind, the amount, how it was paid, a comment and the day. Recording closes the
// dialog; a refusal is shown in it and the dialog stays open.
class SupplierPaymentDialog : public QDialog
{
    Q_OBJECT

public:
    SupplierPaymentDialog(SuppliersViewModel& suppliers, const Supplier& supplier, QWidget* parent = nullptr);

    SupplierPaymentKind kind() const;
    PaymentMethod method() const { return m_method; }
    void setMethod(PaymentMethod method);
    // A picked day is taken at its midnight; until then the payment is dated now.
    void setPaidDate(const QDate& date);
    const QDateTime& paidAt() const { return m_paidAt; }
    void pickDate();
    void record();

private:
    void refreshHints();

    SuppliersViewModel& m_suppliers;
    Supplier m_supplier;
    PaymentMethod m_method = PaymentMethod::bank;
    QDateTime m_paidAt;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_amount = nullptr;
    QToolButton* m_bank = nullptr;
    QToolButton* m_cash = nullptr;
    QToolButton* m_card = nullptr;
    QLabel* m_cashHint = nullptr;
    QLineEdit* m_note = nullptr;
    QLabel* m_noteHint = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace vildo
