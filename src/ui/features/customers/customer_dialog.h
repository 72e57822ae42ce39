#pragma once
// Screens layer: a customer's card.

#include "domain/models/models.h"
#include "ui/features/partners/partner_form.h"

#include <optional>

namespace vildo {

class CustomersViewModel;

// «Новый покупатель» or «Карточка покупателя»: the partner's fields, a standing discount and a debt limit.
class CustomerDialog : public PartnerForm
{
    Q_OBJECT

public:
    CustomerDialog(CustomersViewModel& customers, const std::optional<Customer>& customer,
                   QWidget* parent = nullptr);

    const std::optional<Customer>& saved() const { return m_saved; }

protected:
    void store() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CustomersViewModel& m_customers;
    std::optional<Customer> m_customer;
    std::optional<Customer> m_saved;
    QLineEdit* m_discount = nullptr;
    QLineEdit* m_limit = nullptr;
    QLineEdit* m_card = nullptr;
};

} // namespace vildo
