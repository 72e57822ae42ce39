#pragma once
// Screens layer: a supplier's requisites and payment terms.

#include "domain/models/models.h"
#include "ui/features/partners/partner_form.h"

#include <optional>

namespace vildo {

class SuppliersViewModel;

// «Новый поставщик» or «Реквизиты поставщика»: the partner's fields, the requisites that go into documents
// and the payment terms, in two columns.
class SupplierDialog : public PartnerForm
{
    Q_OBJECT

public:
    SupplierDialog(SuppliersViewModel& suppliers, const std::optional<Supplier>& supplier,
                   QWidget* parent = nullptr);

    const std::optional<Supplier>& saved() const { return m_saved; }
    // The payment term as typed: an integer, 0 when the text is not one.
    static int paymentDaysFrom(const QString& text);

protected:
    void store() override;

private:
    SuppliersViewModel& m_suppliers;
    std::optional<Supplier> m_supplier;
    std::optional<Supplier> m_saved;
    QLineEdit* m_fullName = nullptr;
    QLineEdit* m_kpp = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_bank = nullptr;
    QLineEdit* m_account = nullptr;
    QLineEdit* m_bik = nullptr;
    QLineEdit* m_contract = nullptr;
    QLineEdit* m_paymentDays = nullptr;
    QLineEdit* m_creditLimit = nullptr;
};

} // namespace vildo
