#pragma once
// Screens layer: taking payment for the cart.

#include "core/money.h"
#include "domain/models/models.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QToolButton;

namespace vildo {

class PosViewModel;

// «Оплата»: cash, card or both, an optional receipt discount, the change. With a regular customer chosen
// at the till, his standing discount comes off at once and, when he has a limit, part or all of the total
// may be put on his account. Returns the recorded sale, or nothing when cancelled. Enter completes the sale
// once the payment covers the amount due.
class CheckoutDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Mode
    {
        Cash,
        Card,
        Mixed
    };

    // Errors are shown in the message bar of `messages`' window.
    CheckoutDialog(PosViewModel& pos, bool canDiscount, QWidget* messages, QWidget* parent = nullptr);

    const std::optional<Sale>& sale() const { return m_sale; }
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);

    // What the fields say now.
    struct Amounts
    {
        Money total;            // cart total less the customer's and the typed discount
        Money customerDiscount; // the customer's standing discount
        Money credit;           // owed on the customer's account
        Money cashless;         // the card part
        Money cashDue;
        Money change;

        Money payNow() const { return total - credit; }
    };
    Amounts amounts() const;
    bool paymentComplete() const;
    void complete();

private:
    Money discount() const;
    Money credit() const;
    // The cash field refilled with what is to be paid now, as in "cash" mode.
    void refillCash();
    void recompute();
    void enterPressed();

    PosViewModel& m_pos;
    QWidget* m_messages;
    bool m_canDiscount;
    Mode m_mode = Mode::Cash;
    std::optional<Sale> m_sale;

    QLabel* m_due = nullptr;
    QLabel* m_undiscounted = nullptr;
    QToolButton* m_cashSegment = nullptr;
    QToolButton* m_cardSegment = nullptr;
    QToolButton* m_mixedSegment = nullptr;
    QWidget* m_cardBlock = nullptr;
    QLineEdit* m_card = nullptr;
    QWidget* m_cashBlock = nullptr;
    QLineEdit* m_cash = nullptr;
    QLabel* m_cashHint = nullptr;
    QWidget* m_changeRow = nullptr;
    QLabel* m_change = nullptr;
    QLabel* m_customerLine = nullptr;
    QWidget* m_creditBlock = nullptr;
    QLineEdit* m_credit = nullptr;
    QLabel* m_creditHint = nullptr;
    QLineEdit* m_discount = nullptr;
    QWidget* m_reasonBlock = nullptr;
    QLineEdit* m_reason = nullptr;
};

} // namespace vildo
