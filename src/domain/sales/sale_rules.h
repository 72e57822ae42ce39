#pragma once

// Domain layer: the arithmetic of a sale and of taking goods back, kept apart from the database so every
// kopeck of it can be checked on its own.

#include "core/money.h"
#include "domain/finance/cash.h"
#include "domain/models/models.h"
#include "domain/settings/settings_records.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

namespace vildo {

// One line of a return request: how much of which sale line comes back.
struct ReturnRequestLine
{
    double quantity = 0;
    qint64 saleItemId = 0;
};

// What the receipt is printed from: the sale, its lines in stored order, the shop and its printer.
struct SaleDetails
{
    Sale sale;
    QList<SaleLine> items;
    ShopRequisites shop;
    PrinterSettings printer;
    // Each line's unit by its id, as its product has it now; "шт" for a product since deleted.
    QHash<qint64, QString> units = {};
    // The regular customer the sale was made to, by his name now; empty for a sale to nobody in particular.
    QString customerName = {};
};

// The share of a receipt discount each line takes, in proportion to what the line costs after its own
// discount. The leftover kopecks go to the first lines that cost anything, so a line that is already free
// never takes a kopeck and no line's discount passes its amount. A zero discount gives zero shares.
QList<Money> spreadReceiptDiscount(Money discount, const QList<Money>& lineAmounts);

// How the total is paid: the cashless part first, the rest in cash, change from what was handed over.
struct PaymentSplit
{
    PaymentMethod method = PaymentMethod::cash;
    Money cashDue;
    Money change;
    Money paid; // cash handed over plus the cashless part
};
// Fails with "Безналичная часть больше суммы чека" or "Недостаточно оплаты: требуется …".
PaymentSplit splitPayment(Money total, Money cashHanded, Money cashless);

// The refund for one return of part of a line that was paid `net` in all for `sold` units, after earlier
// returns took `returnedBefore` units and refunded `refundedBefore`. A part gives back its share of the
// net, rounded half up; the return that takes the rest gives back exactly what is still unrefunded. Never
// negative and never more than is left, so a line's refunds add up to at most what was paid for it.
Money lineRefund(Money net, double sold, double returnedBefore, double quantity, Money refundedBefore);

// What of a refund goes back in cash: up to the cash the sale took that earlier refunds have not yet
// given back. The rest is returned cashless.
Money cashRefundPart(Money refund, Money saleCash, Money cashRefundedBefore);

// How a refund is paid back. A sale to a customer on credit first takes the refund off what he still owes
// for it: at most the sale's credit that earlier returns have not written off, and never more than his debt
// now (nothing when he holds an advance). Only the rest is money: in cash up to the cash the sale took that
// earlier refunds have not given back, then to the card.
struct RefundSplit
{
    Money debt;     // written off the customer's account
    Money cash;     // from the drawer
    Money cashless; // back to the card
};
RefundSplit splitRefund(Money refund, Money creditLeft, Money debtNow, Money saleCash, Money cashRefundedBefore);

// "По позиции «…» можно вернуть не больше 2 — продано 3, уже возвращено 1".
QString overReturnMessage(const SaleLine& line);

} // namespace vildo
