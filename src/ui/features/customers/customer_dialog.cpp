#include "ui/features/customers/customer_dialog.h"

#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/features/pos/pos_widgets.h"
#include "ui/view_models/customers_view_model.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo {

CustomerDialog::CustomerDialog(CustomersViewModel& customers, const std::optional<Customer>& customer,
                               QWidget* parent)
    : QDialog(parent), m_customers(customers), m_customer(customer)
{
    setObjectName(QStringLiteral("customerDialog"));
    const QString title =
        customer ? QStringLiteral("Карточка покупателя") : QStringLiteral("Новый покупатель");
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    auto* heading = new QLabel(title, this);
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    layout->addWidget(heading);

    const Customer c = customer.value_or(Customer());
    const auto field = [this](const QString& objectName, const QString& text) {
        auto* edit = new QLineEdit(text, this);
        edit->setObjectName(objectName);
        return edit;
    };
    m_name = field(QStringLiteral("customerName"), c.name());
    layout->addWidget(pos::labelled(QStringLiteral("Имя или наименование"), m_name, nullptr, this));
    m_phone = field(QStringLiteral("customerPhone"), c.phone());
    layout->addWidget(pos::labelled(QStringLiteral("Телефон"), m_phone, nullptr, this));
    m_inn = field(QStringLiteral("customerInn"), c.inn());
    layout->addWidget(pos::labelled(QStringLiteral("ИНН"), m_inn,
                                    pos::hintLabel(QStringLiteral("Только для организаций и ИП"), this),
                                    this));
    m_address = field(QStringLiteral("customerAddress"), c.address());
    layout->addWidget(pos::labelled(QStringLiteral("Адрес"), m_address, nullptr, this));
    m_discount = field(QStringLiteral("customerDiscount"),
                       c.discountPercent() > 0 ? QString::number(c.discountPercent(), 'f', 0) : QString());
    m_discount->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addWidget(pos::labelled(QStringLiteral("Постоянная скидка, %"), m_discount, nullptr, this));
    m_limit = pos::amountField(QStringLiteral("customerLimit"), this);
    if (c.creditLimitMoney() != Money::zero())
        m_limit->setText(c.creditLimitMoney().format());
    layout->addWidget(pos::labelled(QStringLiteral("Лимит долга, ₽"), m_limit,
                                    pos::hintLabel(QStringLiteral("Пусто — продажа в долг запрещена"), this),
                                    this));
    m_note = field(QStringLiteral("customerNote"), c.note());
    layout->addWidget(pos::labelled(QStringLiteral("Заметка"), m_note, nullptr, this));

    m_error = pos::errorLabel(QStringLiteral("customerError"), this);
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = pos::textButton(QStringLiteral("Отмена"), QStringLiteral("customerCancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* save = pos::filledButton(QStringLiteral("Сохранить"), QStringLiteral("save"),
                                   QStringLiteral("customerSave"), this);
    connect(save, &QPushButton::clicked, this, &CustomerDialog::save);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    m_name->setFocus();
}

void CustomerDialog::save()
{
    try {
        m_saved =
            m_customers.save(m_customer ? std::optional<qint64>(m_customer->id()) : std::nullopt,
                             m_name->text(), m_phone->text(), m_inn->text(), m_address->text(),
                             numberFrom(m_discount->text()), moneyFrom(m_limit->text()), m_note->text());
    } catch (const std::exception& error) {
        m_error->setText(QString::fromUtf8(error.what()));
        m_error->show();
        return;
    }
    accept();
}

} // namespace vildo
