#include "ui/features/customers/customer_dialog.h"

#include "core/formatters.h"
#include "ui/core/field_rows.h"
#include "ui/view_models/customers_view_model.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace vildo {

namespace {

PartnerForm::Shared sharedOf(const Customer& c)
{
    return {.name = c.name(), .phone = c.phone(), .inn = c.inn(), .address = c.address(), .note = c.note()};
}

} // namespace

CustomerDialog::CustomerDialog(CustomersViewModel& customers, const std::optional<Customer>& customer,
                               QWidget* parent)
    : PartnerForm(
          {.kind = QStringLiteral("customer"),
           .title = customer ? QStringLiteral("Карточка покупателя") : QStringLiteral("Новый покупатель"),
           .width = 480,
           .spacing = 10},
          sharedOf(customer.value_or(Customer())), parent),
      m_customers(customers), m_customer(customer)
{
    const Customer c = customer.value_or(Customer());
    m_discount = addField(QStringLiteral("Discount"),
                          c.discountPercent() > 0 ? QString::number(c.discountPercent(), 'f', 0) : QString());
    m_discount->setInputMethodHints(Qt::ImhDigitsOnly);
    m_limit = addMoneyField(QStringLiteral("Limit"), c.creditLimitMoney());

    QVBoxLayout* layout = body();
    layout->addWidget(labelled(QStringLiteral("Имя или наименование"), m_name, nullptr, this));
    layout->addWidget(labelled(QStringLiteral("Телефон"), m_phone, nullptr, this));
    layout->addWidget(labelled(QStringLiteral("ИНН"), m_inn,
                               hintLabel(QStringLiteral("Только для организаций и ИП"), this), this));
    layout->addWidget(labelled(QStringLiteral("Адрес"), m_address, nullptr, this));
    layout->addWidget(labelled(QStringLiteral("Постоянная скидка, %"), m_discount, nullptr, this));
    layout->addWidget(labelled(QStringLiteral("Лимит долга, ₽"), m_limit,
                               hintLabel(QStringLiteral("Пусто — продажа в долг запрещена"), this), this));
    layout->addWidget(labelled(QStringLiteral("Заметка"), m_note, nullptr, this));
    finish();
}

void CustomerDialog::store()
{
    m_saved = m_customers.save(m_customer ? std::optional<qint64>(m_customer->id()) : std::nullopt,
                               m_name->text(), m_phone->text(), m_inn->text(), m_address->text(),
                               numberFrom(m_discount->text()), moneyFrom(m_limit->text()), m_note->text());
}

} // namespace vildo
