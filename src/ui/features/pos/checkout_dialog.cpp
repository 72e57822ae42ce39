/*
 * Takes payment for the cart and records the sale through the point-of-sale view model. amounts()
 * is the one place where the figures are derived: the discounted total, the card part, the cash
 * due and the change all come from the view model's total, the customer's standing discount, the
 * typed discount, the credit and the mode. recompute, paymentComplete, enterPressed and complete
 * each call it afresh, so what is shown always matches what is sent. Any field edit triggers
 * recompute. In cash mode, an edit to the credit or discount first refills the cash field.
 * complete stores the returned Sale and accepts; a refusal is shown and the dialog stays open.
 */
#include "ui/features/pos/checkout_dialog.h"

#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/core/choice_segments.h"
#include "ui/core/decorations.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/field_rows.h"
#include "ui/core/money_field.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/till_customer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vildo {

namespace {

// Clamps a negative amount to zero, so an overpayment never shows as a negative due or change. For
// example, with 300 due now and 500 on card, the cash due is 0 rather than −200.
Money atLeastZero(Money amount)
{
    return amount < Money() ? Money() : amount;
}

} // namespace

CheckoutDialog::CheckoutDialog(PosViewModel& pos, bool canDiscount, QWidget* messages, QWidget* parent)
    : QDialog(parent), m_pos(pos), m_messages(messages), m_canDiscount(canDiscount)
{
    setObjectName(QStringLiteral("checkoutDialog"));
    setWindowTitle(QStringLiteral("Оплата"));
    setModal(true);
    setFixedWidth(440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    auto* title = new QLabel(QStringLiteral("Оплата"), this);
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);
    layout->addWidget(title);
    m_due = new QLabel(this);
    m_due->setObjectName(QStringLiteral("checkoutDue"));
    AppTheme::setTextStyle(m_due, AppTheme::TextStyle::Title);
    layout->addWidget(m_due);
    m_undiscounted = new QLabel(this);
    m_undiscounted->setObjectName(QStringLiteral("checkoutUndiscounted"));
    AppTheme::setTextStyle(m_undiscounted, AppTheme::TextStyle::Label);
    AppTheme::setTone(m_undiscounted, AppTheme::mutedTone);
    layout->addWidget(m_undiscounted);
    m_customerLine = new QLabel(this);
    m_customerLine->setObjectName(QStringLiteral("checkoutCustomer"));
    m_customerLine->setWordWrap(true);
    layout->addWidget(m_customerLine);

    m_cashSegment = segment(QStringLiteral("Наличные"), QStringLiteral("payCash"), this);
    m_cardSegment = segment(QStringLiteral("Карта"), QStringLiteral("payCard"), this);
    m_mixedSegment = segment(QStringLiteral("Обе"), QStringLiteral("payMixed"), this);
    m_cashSegment->setChecked(true);
    connect(m_cashSegment, &QToolButton::clicked, this, [this] { setMode(Mode::Cash); });
    connect(m_cardSegment, &QToolButton::clicked, this, [this] { setMode(Mode::Card); });
    connect(m_mixedSegment, &QToolButton::clicked, this, [this] { setMode(Mode::Mixed); });
    layout->addWidget(segmentRow({m_cashSegment, m_cardSegment, m_mixedSegment}, this));

    // Only for a customer the shop lets owe it.
    const std::optional<Customer>& customer = m_pos.customer().customer();
    // The credit field is always built but stays hidden unless the chosen customer allows credit.
    // credit() then reads the hidden state as zero credit.
    m_credit = amountField(QStringLiteral("checkoutCredit"), this);
    m_creditHint = hintLabel({}, this);
    m_creditHint->setObjectName(QStringLiteral("checkoutCreditHint"));
    m_creditHint->setWordWrap(true);
    m_creditBlock = labelled(QStringLiteral("В долг, ₽"), m_credit, m_creditHint, this);
    m_creditBlock->setVisible(customer && customer->allowsCredit());
    layout->addWidget(m_creditBlock);
    // In cash mode the received-cash field follows the amount due now. Lowering the credit by 100
    // therefore raises the cash field by 100 before the labels are redrawn.
    connect(m_credit, &QLineEdit::textChanged, this, [this] {
        if (m_mode == Mode::Cash)
            refillCash();
        recompute();
    });
    connect(m_credit, &QLineEdit::returnPressed, this, &CheckoutDialog::enterPressed);

    m_card = amountField(QStringLiteral("checkoutCard"), this);
    m_cardBlock = labelled(QStringLiteral("Картой, ₽"), m_card,
                           hintLabel(QStringLiteral("Остальное покупатель платит наличными"), this), this);
    layout->addWidget(m_cardBlock);

    m_cash = amountField(QStringLiteral("checkoutCash"), this);
    m_cashHint = hintLabel({}, this);
    m_cashHint->setObjectName(QStringLiteral("checkoutCashHint"));
    m_cashBlock = new QWidget(this);
    auto* cashLayout = new QVBoxLayout(m_cashBlock);
    cashLayout->setContentsMargins(0, 0, 0, 0);
    cashLayout->setSpacing(8);
    cashLayout->addWidget(labelled(QStringLiteral("Получено наличными, ₽"), m_cash,
                                   m_cashHint, m_cashBlock));
    m_changeRow = new QWidget(m_cashBlock);
    auto* changeLayout = new QHBoxLayout(m_changeRow);
    changeLayout->setContentsMargins(0, 0, 0, 0);
    m_change =
        figureRow(changeLayout, QStringLiteral("Сдача"), QStringLiteral("checkoutChange"), m_changeRow);
    QFont bold = AppTheme::font(AppTheme::TextStyle::Heading);
    m_change->setFont(bold);
    cashLayout->addWidget(m_changeRow);
    layout->addWidget(m_cashBlock);

    // Without the discount right, m_discount, m_reason and m_reasonBlock stay null. discount(),
    // recompute and complete all check for that.
    if (m_canDiscount) {
        layout->addWidget(makeDivider(Qt::Horizontal, this));
        m_discount = amountField(QStringLiteral("checkoutDiscount"), this);
        layout->addWidget(labelled(QStringLiteral("Скидка на чек, ₽"), m_discount,
                                   hintLabel(QStringLiteral("Цена товара в каталоге не изменится"), this),
                                   this));
        m_reason = new QLineEdit(this);
        m_reason->setObjectName(QStringLiteral("checkoutReason"));
        m_reasonBlock = labelled(QStringLiteral("Причина скидки"), m_reason,
                                 hintLabel(QStringLiteral("Останется в журнале действий"), this), this);
        layout->addWidget(m_reasonBlock);
        connect(m_discount, &QLineEdit::textChanged, this, [this] {
            if (m_mode == Mode::Cash)
                refillCash();
            recompute();
        });
        connect(m_discount, &QLineEdit::returnPressed, this, &CheckoutDialog::enterPressed);
        connect(m_reason, &QLineEdit::returnPressed, this, &CheckoutDialog::enterPressed);
    }

    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = textButton(QStringLiteral("Отмена"), QStringLiteral("checkoutCancel"), this);
    cancel->setToolTip(QStringLiteral("Esc"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* confirm = filledButton(QStringLiteral("Завершить продажу"), QStringLiteral("check"),
                                 QStringLiteral("checkoutConfirm"), this, enterKey());
    connect(confirm, &QPushButton::clicked, this, &CheckoutDialog::complete);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);

    // These connections are made before setMode below, so refilling the cash field there already
    // triggers recompute.
    connect(m_card, &QLineEdit::textChanged, this, &CheckoutDialog::recompute);
    connect(m_cash, &QLineEdit::textChanged, this, &CheckoutDialog::recompute);
    connect(m_card, &QLineEdit::returnPressed, this, &CheckoutDialog::enterPressed);
    connect(m_cash, &QLineEdit::returnPressed, this, &CheckoutDialog::enterPressed);

    // Starts in cash mode. This fills the cash field with the full amount due and draws the first
    // figures.
    setMode(Mode::Cash);
}

Money CheckoutDialog::discount() const
{
    return m_discount ? moneyFrom(m_discount->text()) : Money();
}

Money CheckoutDialog::credit() const
{
    // isHidden reflects the explicit hide even before the dialog is shown, whereas isVisible would
    // read false for every field at that point.
    return m_creditBlock->isHidden() ? Money() : atLeastZero(moneyFrom(m_credit->text()));
}

void CheckoutDialog::refillCash()
{
    // Setting the text fires textChanged, so recompute follows without being called here.
    m_cash->setText(atLeastZero(amounts().payNow()).format(false));
}

// Example: a cart of 1000, a 5% customer discount (50), a typed discount of 50 and a credit of 200
// give a total of 900 and 700 to pay now. In cash mode with 1000 handed over, the card part is 0,
// the cash due is 700 and the change is 300. In card mode the card part is 700 and there is no
// change. In mixed mode with 500 on card, the cash due is 200.
CheckoutDialog::Amounts CheckoutDialog::amounts() const
{
    Amounts result;
    // The customer's discount is taken from the undiscounted cart total, not from the total after
    // the typed discount.
    result.customerDiscount = m_pos.customer().discountOn(m_pos.totalMoney());
    result.total = m_pos.totalMoney() - result.customerDiscount - discount();
    result.credit = credit();
    switch (m_mode) {
    case Mode::Cash:
        result.cashless = Money();
        break;
    case Mode::Card:
        result.cashless = atLeastZero(result.payNow());
        break;
    case Mode::Mixed:
        result.cashless = moneyFrom(m_card->text());
        break;
    }
    result.cashDue = atLeastZero(result.payNow() - result.cashless);
    result.change = m_mode == Mode::Card ? Money() : atLeastZero(moneyFrom(m_cash->text()) - result.cashDue);
    return result;
}

// Credit above the total also fails the first test: the amount to pay now turns negative while the
// card part is never below zero in cash or card mode. A credit the customer's limit refuses fails
// the second. In card mode no cash is needed, so only the first two tests apply.
bool CheckoutDialog::paymentComplete() const
{
    const Amounts now = amounts();
    if (now.total < Money() || now.cashless < Money() || now.payNow() < now.cashless)
        return false;
    if (!m_pos.customer().creditProblem(now.credit).isEmpty())
        return false;
    return m_mode == Mode::Card || moneyFrom(m_cash->text()) >= now.cashDue;
}

void CheckoutDialog::setMode(Mode mode)
{
    m_mode = mode;
    m_cashSegment->setChecked(mode == Mode::Cash);
    m_cardSegment->setChecked(mode == Mode::Card);
    m_mixedSegment->setChecked(mode == Mode::Mixed);
    if (mode == Mode::Cash) {
        refillCash();
    } else if (mode == Mode::Mixed && m_card->text().trimmed().isEmpty()) {
        m_card->setText(atLeastZero(amounts().payNow()).format(false));
        m_cash->setText(QStringLiteral("0"));
    }
    m_cardBlock->setVisible(mode == Mode::Mixed);
    m_cashBlock->setVisible(mode != Mode::Card);
    recompute();
    // Card mode has no amount field to focus, because the card part is derived.
    QLineEdit* focus = mode == Mode::Mixed ? m_card : mode == Mode::Cash ? m_cash : nullptr;
    if (focus) {
        focus->setFocus(Qt::OtherFocusReason);
        focus->selectAll();
    }
}

void CheckoutDialog::recompute()
{
    const Amounts now = amounts();
    const Money discountNow = discount();
    m_due->setText(moneyText(now.total));
    m_undiscounted->setText(QStringLiteral("без скидки ") + moneyText(m_pos.totalMoney()));
    // The undiscounted total is shown only when some discount, the customer's or the typed one,
    // actually applies.
    m_undiscounted->setVisible(discountNow != Money() || now.customerDiscount != Money());
    const std::optional<Customer>& customer = m_pos.customer().customer();
    m_customerLine->setVisible(customer.has_value());
    if (customer) {
        QString line = QStringLiteral("Покупатель: ") + customer->name();
        if (now.customerDiscount != Money())
            line += QStringLiteral(" · скидка %1 %: −%2")
                        .arg(QString::number(customer->discountPercent(), 'g', 6)
                                 .replace(QLatin1Char('.'), QLatin1Char(',')),
                             moneyText(now.customerDiscount));
        m_customerLine->setText(line);
    }
    // Credit above the total is checked here first. Otherwise the refusal text comes from the
    // customer view model, and an empty text means the credit is allowed.
    const QString refusal = now.credit > now.total ? QStringLiteral("В долг нельзя больше суммы чека")
                                                   : m_pos.customer().creditProblem(now.credit);
    // The hint has three states: the refusal, the amount to pay now with the credit left after
    // this sale, or simply the credit available.
    m_creditHint->setText(
        !refusal.isEmpty() ? refusal
        : now.credit != Money()
            ? QStringLiteral("Сейчас к оплате %1 · останется доступно %2")
                  .arg(moneyText(atLeastZero(now.payNow())),
                       moneyText(m_pos.customer().availableCredit() - now.credit))
            : QStringLiteral("Доступно в долг: ") + moneyText(m_pos.customer().availableCredit()));
    AppTheme::setTone(m_creditHint, refusal.isEmpty() ? AppTheme::mutedTone : AppTheme::errorTone);
    if (m_reasonBlock)
        m_reasonBlock->setVisible(discountNow != Money());
    m_cashHint->setText(QStringLiteral("Наличными нужно ") + moneyText(now.cashDue));
    m_cashHint->setVisible(m_mode == Mode::Mixed);
    m_change->setText(moneyText(now.change));
}

// Enter completes the sale when the payment is complete; otherwise it only moves focus.
void CheckoutDialog::enterPressed()
{
    if (paymentComplete()) {
        complete();
        return;
    }
    // Not enough yet: back to the field that is short.
    QLineEdit* field = m_mode == Mode::Mixed && amounts().cashless > amounts().payNow() ? m_card : m_cash;
    // A refused or excessive credit takes priority over the payment fields.
    if (!m_pos.customer().creditProblem(amounts().credit).isEmpty() || amounts().credit > amounts().total)
        field = m_credit;
    // Before the dialog is shown every child reports invisible, so in that case focus is set
    // regardless of the field's own visibility.
    if (field->isVisible() || !isVisible()) {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    }
}

void CheckoutDialog::complete()
{
    const Amounts now = amounts();
    // The cash field is hidden in card mode, so no cash is sent even if the field still holds a
    // value.
    const Money cashHanded = m_mode == Mode::Card ? Money() : moneyFrom(m_cash->text());
    const Money discountNow = discount();
    // The reason is sent only with a nonzero discount; text left in it after the discount is
    // cleared is dropped.
    const QString reason = m_reason && discountNow != Money() ? m_reason->text() : QString();
    try {
        // m_sale is set only when checkout returns, so a cancelled or refused dialog reports no
        // sale.
        m_sale = m_pos.checkout(cashHanded, now.cashless, discountNow, reason, now.credit);
    } catch (const std::exception& error) {
        showError(m_messages, error);
        return;
    }
    accept();
}

} // namespace vildo
