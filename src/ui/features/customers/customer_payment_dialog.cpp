/*
 * Builds the modal payment dialog: operation kind, amount, three payment-method toggles, a comment
 * and an error line. setMethod keeps m_method and the checked toggle in step, and cash is chosen
 * when the dialog opens. record passes the parsed amount, the customer's id, the kind, the method
 * and the note to CustomersViewModel::pay. Anything that call throws is shown in the error line
 * and the dialog stays open; only a successful call accepts it.
 */
#include "ui/features/customers/customer_payment_dialog.h"

#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/core/choice_segments.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/error_line.h"
#include "ui/core/field_rows.h"
#include "ui/core/money_field.h"
#include "ui/view_models/customers_view_model.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vildo {

CustomerPaymentDialog::CustomerPaymentDialog(CustomersViewModel& customers, const Customer& customer,
                                             QWidget* parent)
    : QDialog(parent), m_customers(customers), m_customer(customer)
{
    setObjectName(QStringLiteral("customerPaymentDialog"));
    // One string serves as both the window title and the heading.
    const QString title = QStringLiteral("Расчёты · ") + customer.name();
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* heading = new QLabel(title, this);
    heading->setWordWrap(true);
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    layout->addWidget(heading);

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("customerPaymentKind"));
    // Each combo item carries its enum as int data, which kind() reads back; repayment comes first
    // and is therefore what the dialog starts with.
    for (const CustomerPaymentKind kind :
         {CustomerPaymentKind::repayment, CustomerPaymentKind::advance, CustomerPaymentKind::refund})
        m_kind->addItem(customerPaymentKindTitle(kind), int(kind));
    layout->addWidget(labelled(QStringLiteral("Операция"), m_kind, nullptr, this));

    m_amount = amountField(QStringLiteral("customerPaymentAmount"), this);
    layout->addWidget(labelled(QStringLiteral("Сумма, ₽"), m_amount, nullptr, this));

    m_cash = segment(QStringLiteral("Наличные"), QStringLiteral("customerMethodCash"), this);
    m_card = segment(QStringLiteral("Карта"), QStringLiteral("customerMethodCard"), this);
    m_bank = segment(QStringLiteral("На счёт"), QStringLiteral("customerMethodBank"), this);
    // All three toggles route through setMethod, so exactly one stays checked whichever is
    // clicked.
    connect(m_cash, &QToolButton::clicked, this, [this] { setMethod(PaymentMethod::cash); });
    connect(m_card, &QToolButton::clicked, this, [this] { setMethod(PaymentMethod::card); });
    connect(m_bank, &QToolButton::clicked, this, [this] { setMethod(PaymentMethod::bank); });
    layout->addWidget(segmentRow({m_cash, m_card, m_bank}, this));

    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("customerPaymentNote"));
    layout->addWidget(labelled(QStringLiteral("Комментарий"), m_note, nullptr, this));

    m_error = errorLabel(QStringLiteral("customerPaymentError"), this);
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = textButton(QStringLiteral("Отмена"), QStringLiteral("customerPaymentCancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* save =
        filledButton(QStringLiteral("Записать"), QString(), QStringLiteral("customerPaymentSave"), this);
    connect(save, &QPushButton::clicked, this, &CustomerPaymentDialog::record);
    buttons->addWidget(save);
    layout->addLayout(buttons);

    // Checks the cash toggle to match m_method's default; without this call no toggle would start
    // checked.
    setMethod(PaymentMethod::cash);
    // Focus starts on the amount so the cashier can type the sum straight away.
    m_amount->setFocus();
}

CustomerPaymentKind CustomerPaymentDialog::kind() const
{
    // Reverses the int(kind) stored as item data in the constructor.
    return static_cast<CustomerPaymentKind>(m_kind->currentData().toInt());
}

void CustomerPaymentDialog::setMethod(PaymentMethod method)
{
    // m_method is what record sends; the toggles only mirror it.
    m_method = method;
    m_cash->setChecked(method == PaymentMethod::cash);
    m_card->setChecked(method == PaymentMethod::card);
    m_bank->setChecked(method == PaymentMethod::bank);
}

void CustomerPaymentDialog::record()
{
    try {
        // Parsing the amount sits inside the try together with pay, so any std::exception from
        // either ends up as a refusal.
        m_customers.pay(moneyFrom(m_amount->text()), m_customer.id(), kind(), m_method, m_note->text());
    } catch (const std::exception& error) {
        // Returning here leaves the dialog open with the message, so the user can correct the
        // amount or cancel.
        showRefusal(m_error, error);
        return;
    }
    // Reached only when pay returned normally.
    accept();
}

} // namespace vildo
