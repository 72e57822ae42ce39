/*
 * Shows one customer's account: card code, balance position, available credit and the latest
 * statement lines, newest first. Buttons edit the card or take a payment. Account and statement
 * are read once in the constructor, so the content reflects the moment the dialog opened. The
 * child dialogs run through Dialogs::exec; an accepted edit replaces the held Customer, which a
 * later payment dialog then receives.
 */
#include "ui/features/customers/customer_account_dialog.h"

#include "core/formatters.h"
#include "domain/partners/customer_sale.h"
#include "ui/core/app_theme.h"
#include "ui/core/decorations.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/dialogs.h"
#include "ui/core/snack_bar.h"
#include "ui/features/customers/customer_dialog.h"
#include "ui/features/customers/customer_payment_dialog.h"
#include "ui/features/partners/statement_line.h"
#include "ui/view_models/customers_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace vildo {

CustomerAccountDialog::CustomerAccountDialog(CustomersViewModel& customers, const Customer& customer,
                                             QWidget* parent)
    : QDialog(parent), m_customers(customers), m_customer(customer)
{
    setObjectName(QStringLiteral("customerAccountDialog"));
    setWindowTitle(customer.name());
    setModal(true);
    setFixedWidth(580);
    // Read before anything is built: a failure reaches the page, which shows it.
    const CustomerAccount account = customers.accountOf(customer.id());
    const QList<CustomerStatementLine> statement = customers.statement(customer.id());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 16);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(24, 20, 24, 8);
    body->setSpacing(8);

    auto* heading = new QLabel(customer.name(), content);
    heading->setWordWrap(true);
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    body->addWidget(heading);
    // What the customer's card carries as its barcode, scanned at the till to find him.
    auto* card =
        new QLabel(QStringLiteral("Код карты для кассы: ") + customer_cards::codeOf(customer.id()), content);
    card->setObjectName(QStringLiteral("customerCardCode"));
    card->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AppTheme::setTone(card, AppTheme::mutedTone);
    body->addWidget(card);

    // A balance of at least one minor unit is a debt and reads as "Должен" with the amount.
    // Otherwise an advance shows the balance negated: a balance of minus 500 minor units reads as
    // an advance of 500. Anything else reads as settled.
    const Money balance = account.balanceMoney();
    QString position = QStringLiteral("Расчёты закрыты");
    if (balance >= Money::fromMinor(1))
        position = QStringLiteral("Должен ") + moneyText(balance);
    else if (account.hasAdvance())
        position = QStringLiteral("Аванс ") + moneyText(-balance);
    auto* positionLabel = new QLabel(position, content);
    positionLabel->setObjectName(QStringLiteral("customerBalance"));
    QFont bold = AppTheme::font(AppTheme::TextStyle::Body);
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    positionLabel->setFont(bold);
    // Only the over-limit case turns the position red.
    if (account.isOverLimit())
        AppTheme::setTone(positionLabel, AppTheme::errorTone);
    body->addWidget(positionLabel);
    // The available-credit line appears only when the customer's limit is at least one minor unit.
    if (customer.creditLimitMoney() >= Money::fromMinor(1)) {
        auto* available =
            new QLabel(QStringLiteral("Доступно в долг: ") + moneyText(account.availableCreditMoney()) +
                           QStringLiteral(" из ") + customer.creditLimitMoney().format(),
                       content);
        available->setObjectName(QStringLiteral("customerAvailable"));
        AppTheme::setTone(available, AppTheme::mutedTone);
        body->addWidget(available);
    }
    body->addWidget(makeDivider(Qt::Horizontal, content));

    auto* lines = new QWidget(content);
    lines->setObjectName(QStringLiteral("customerStatement"));
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    linesLayout->setSpacing(2);
    if (statement.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("Операций пока нет"), lines);
        none->setObjectName(QStringLiteral("customerStatementEmpty"));
        AppTheme::setTone(none, AppTheme::mutedTone);
        linesLayout->addWidget(none);
    }
    // Walks the statement backwards from its last line, so the newest lines come first, and stops
    // after linesShown lines: with more lines than that, the oldest are left out.
    for (qsizetype i = statement.size() - 1, shown = 0; i >= 0 && shown < linesShown; --i, ++shown) {
        const CustomerStatementLine& line = statement.at(i);
        // A line with a charge shows it as it is; a line with none shows the payment negated, so
        // payments read as minus.
        linesLayout->addWidget(statementLine(line.at, line.title, line.reference,
                                             line.charged != Money::zero() ? signedAmount(line.charged)
                                                                           : signedAmount(-line.paid),
                                             line.balance, 100, lines));
    }
    body->addWidget(lines);
    body->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 8, 24, 0);
    auto* edit = textButton(QStringLiteral("Изменить"), QStringLiteral("customerAccountEdit"), this);
    connect(edit, &QPushButton::clicked, this, &CustomerAccountDialog::openCard);
    buttons->addWidget(edit);
    buttons->addStretch();
    auto* close = textButton(QStringLiteral("Закрыть"), QStringLiteral("customerAccountClose"), this);
    // Закрыть accepts the dialog rather than rejecting it.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    auto* pay = filledButton(QStringLiteral("Приём денег"), QStringLiteral("payments"),
                             QStringLiteral("customerAccountPay"), this);
    connect(pay, &QPushButton::clicked, this, &CustomerAccountDialog::openPayment);
    buttons->addWidget(pay);
    layout->addLayout(buttons);
    // Wrapped labels: the height the content needs at the dialog's width, not at its preferred one.
    const int needed =
        content->hasHeightForWidth() ? content->heightForWidth(width()) : content->sizeHint().height();
    // The 84 px covers the button row and its margins, and the result is capped. Content needing
    // 400 px gives 484; content needing 700 px gives min(784, 680) = 680, and the scroll area
    // takes the rest.
    resize(width(), std::min(needed + 84, 680)); // the button row and its margins
}

void CustomerAccountDialog::openCard()
{
    CustomerDialog card(m_customers, m_customer, this);
    // m_customer changes only when the card was accepted and also reports a saved customer.
    if (Dialogs::exec(card) == QDialog::Accepted && card.saved())
        m_customer = *card.saved();
}

void CustomerAccountDialog::openPayment()
{
    CustomerPaymentDialog payment(m_customers, m_customer, this);
    // The success message appears only for an accepted payment.
    if (Dialogs::exec(payment) == QDialog::Accepted)
        showSuccess(this, QStringLiteral("Записано"));
}

} // namespace vildo
