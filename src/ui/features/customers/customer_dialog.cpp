/*
 * Builds the customer card on top of PartnerForm. The five shared partner fields are prefilled
 * from the customer, or from a default Customer when creating one. Discount, debt limit and card
 * code are then added, and every row is laid out before finish(). Enter in the card-code field
 * moves focus to the note instead of reaching the form, and store() hands all field texts to
 * CustomersViewModel::save, keeping what it returns in m_saved.
 */
#include "ui/features/customers/customer_dialog.h"

#include "core/formatters.h"
#include "domain/partners/customer_sale.h"
#include "ui/core/field_rows.h"
#include "ui/view_models/customers_view_model.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vildo {

namespace {

// Copies only the fields PartnerForm owns so its base constructor can prefill them; discount,
// limit and card code are added by CustomerDialog itself.
PartnerForm::Shared sharedOf(const Customer& c)
{
    return {.name = c.name(), .phone = c.phone(), .inn = c.inn(), .address = c.address(), .note = c.note()};
}

} // namespace

// The title depends only on whether a customer was passed, so an existing customer opens as its
// card and nullopt as a new one.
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
    // Uses the same default Customer as the base prefill, so a new card starts with the same
    // values on both sides.
    const Customer c = customer.value_or(Customer());
    // A zero discount leaves the field empty rather than showing "0"; other values are printed
    // with no decimals.
    m_discount = addField(QStringLiteral("Discount"),
                          c.discountPercent() > 0 ? QString::number(c.discountPercent(), 'f', 0) : QString());
    m_discount->setInputMethodHints(Qt::ImhDigitsOnly);
    m_limit = addMoneyField(QStringLiteral("Limit"), c.creditLimitMoney());
    m_card = addField(QStringLiteral("CardCode"), c.cardCode());
    // Routes the card field's events through eventFilter below before the field handles them.
    m_card->installEventFilter(this);

    QVBoxLayout* layout = body();
    layout->addWidget(labelled(QStringLiteral("Имя или наименование"), m_name, nullptr, this));
    layout->addWidget(labelled(QStringLiteral("Телефон"), m_phone, nullptr, this));
    layout->addWidget(labelled(QStringLiteral("ИНН"), m_inn,
                               hintLabel(QStringLiteral("Только для организаций и ИП"), this), this));
    layout->addWidget(labelled(QStringLiteral("Адрес"), m_address, nullptr, this));
    layout->addWidget(labelled(QStringLiteral("Постоянная скидка, %"), m_discount, nullptr, this));
    layout->addWidget(labelled(QStringLiteral("Лимит долга, ₽"), m_limit,
                               hintLabel(QStringLiteral("Пусто — продажа в долг запрещена"), this), this));
    // Only a customer that already has an id gets the hint naming its default code from
    // customer_cards::codeOf, used when the field is left empty; a new customer has no id yet and
    // gets the generic hint.
    layout->addWidget(labelled(
        QStringLiteral("Код карты"), m_card,
        hintLabel(c.id() ? QStringLiteral("Отсканируйте карту магазина. Пусто — карта с кодом %1")
                               .arg(customer_cards::codeOf(c.id()))
                         : QStringLiteral("Отсканируйте карту магазина или введите её код"),
                  this),
        this));
    layout->addWidget(labelled(QStringLiteral("Заметка"), m_note, nullptr, this));
    finish();
}

bool CustomerDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A scanner ends the code with Enter: it finishes the field, not the card.
    if (watched == m_card && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Focus moves on to the note so the scanned code stays in the card field and the next
            // input lands in the note.
            m_note->setFocus();
            // Returning true consumes the key, so it never reaches the dialog, where Enter would
            // press the default button.
            return true;
        }
    }
    // Every other event, and every other watched widget, gets the base handling.
    return PartnerForm::eventFilter(watched, event);
}

void CustomerDialog::store()
{
    // The id goes in only when editing, so save can tell an update from a new customer. Discount
    // and limit are parsed from their text here, and the card code is passed raw.
    m_saved = m_customers.save(m_customer ? std::optional<qint64>(m_customer->id()) : std::nullopt,
                               m_name->text(), m_phone->text(), m_inn->text(), m_address->text(),
                               numberFrom(m_discount->text()), moneyFrom(m_limit->text()), m_note->text(),
                               m_card->text());
}

} // namespace vildo
