#pragma once
// Screens layer: a supplier's requisites and payment terms.

#include "domain/models/models.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

namespace vildo {

class SuppliersViewModel;

// «Новый поставщик» or «Реквизиты поставщика». Saving closes the dialog; a refusal is shown in it and
// the dialog stays open with what was typed.
class SupplierDialog : public QDialog
{
    Q_OBJECT

public:
    SupplierDialog(SuppliersViewModel& suppliers, const std::optional<Supplier>& supplier,
                   QWidget* parent = nullptr);

    const std::optional<Supplier>& saved() const { return m_saved; }
    // The payment term as typed: an integer, 0 when the text is not one.
    static int paymentDaysFrom(const QString& text);
    void save();

private:
    QLineEdit* addField(const QString& objectName, const QString& text, const QString& hint);

    SuppliersViewModel& m_suppliers;
    std::optional<Supplier> m_supplier;
    std::optional<Supplier> m_saved;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_fullName = nullptr;
    QLineEdit* m_inn = nullptr;
    QLineEdit* m_kpp = nullptr;
    QLineEdit* m_legalAddress = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_bank = nullptr;
    QLineEdit* m_account = nullptr;
    QLineEdit* m_bik = nullptr;
    QLineEdit* m_contract = nullptr;
    QLineEdit* m_paymentDays = nullptr;
    QLineEdit* m_creditLimit = nullptr;
    QLineEdit* m_note = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace vildo
