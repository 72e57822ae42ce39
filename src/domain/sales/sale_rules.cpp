/*
 * Holds the money arithmetic of a sale and its returns: discount shares, the payment split, one
 * line's refund, and how a refund divides into a debt write-off, cash and card. splitRefund uses
 * cashRefundPart for its money part. Every input comes in as an argument, so nothing is shared
 * between calls.
 */
#include "domain/sales/sale_rules.h"

#include "core/errors.h"
#include "core/quantity.h"

#include <algorithm>

namespace vildo {

QList<Money> spreadReceiptDiscount(Money discount, const QList<Money>& lineAmounts)
{
    // Shares start at zero, so lines that take no part keep zero.
    QList<Money> shares(lineAmounts.size(), Money::zero());
    if (discount == Money::zero())
        return shares;
    // Only lines that cost something share; they get the leftover kopecks in cart order.
    QList<qsizetype> paying;
    QList<double> weights;
    for (qsizetype i = 0; i < lineAmounts.size(); ++i) {
        if (lineAmounts[i] > Money::zero()) {
            paying.append(i);
            // Weights are kopeck amounts, so the shares follow what each line costs.
            weights.append(static_cast<double>(lineAmounts[i].minor()));
        }
    }
    // No line costs anything. An empty cart fails, and otherwise every line takes an even share
    // through zero weights.
    if (paying.isEmpty()) {
        if (lineAmounts.isEmpty())
            throw argumentError(QStringLiteral("Скидку не на что распределить"));
        // Nothing to weigh by: spread evenly, as the money rule does for zero weights.
        return discount.allocateByWeights(QList<double>(lineAmounts.size(), 0.0));
    }
    const QList<Money> parts = discount.allocateByWeights(weights);
    // The parts come in the order of `paying`, so each is put back at its cart index.
    for (qsizetype i = 0; i < paying.size(); ++i)
        shares[paying[i]] = parts[i];
    return shares;
}

PaymentSplit splitPayment(Money total, Money cashHanded, Money cashless)
{
    if (cashless > total)
        throw UserError(QStringLiteral("Безналичная часть больше суммы чека"));
    PaymentSplit split;
    // E.g. total 1000, cashless 300 and 1000 handed over give cashDue 700, change 300 and paid
    // 1300.
    split.cashDue = total - cashless;
    if (cashHanded < split.cashDue)
        throw UserError(QStringLiteral("Недостаточно оплаты: требуется ") + split.cashDue.toString());
    split.change = cashHanded - split.cashDue;
    split.paid = cashless + cashHanded;
    // Both a cash and a card part give mixed. No card part gives cash, a zero total included;
    // anything else is card only.
    if (split.cashDue > Money::zero() && cashless > Money::zero())
        split.method = PaymentMethod::mixed;
    else if (cashless == Money::zero())
        split.method = PaymentMethod::cash;
    else
        split.method = PaymentMethod::card;
    return split;
}

Money lineRefund(Money net, double sold, double returnedBefore, double quantity, Money refundedBefore)
{
    const Money left = std::max(net - refundedBefore, Money::zero());
    // The return that takes the last units, or a line with no positive sold quantity, gets exactly
    // what is left. E.g. net 1000 for 3 units refunds 333, then 333, then 334.
    if (sold <= 0 || !quantities::exceeds(sold, returnedBefore + quantity))
        return left;
    const Money share =
        Money::fromMinor(roundToInt(static_cast<double>(net.minor()) * quantity / sold, Rounding::halfUp));
    return std::clamp(share, Money::zero(), left);
}

Money cashRefundPart(Money refund, Money saleCash, Money cashRefundedBefore)
{
    const Money cashLeft = std::max(saleCash - cashRefundedBefore, Money::zero());
    return std::clamp(refund, Money::zero(), cashLeft);
}

RefundSplit splitRefund(Money refund, Money creditLeft, Money debtNow, Money saleCash, Money cashRefundedBefore)
{
    RefundSplit split;
    // Owed is the smaller of the unwritten-off credit and the current debt, floored at zero. E.g.
    // refund 500, owed 200 and cash left 200 give debt 200, cash 200 and cashless 100.
    const Money owed = std::max(std::min(creditLeft, debtNow), Money::zero());
    split.debt = std::clamp(refund, Money::zero(), owed);
    const Money money = refund - split.debt;
    split.cash = cashRefundPart(money, saleCash, cashRefundedBefore);
    split.cashless = money - split.cash;
    return split;
}

QString overReturnMessage(const SaleLine& line)
{
    return QStringLiteral("По позиции «%1» можно вернуть не больше %2 — продано %3, уже возвращено %4")
        .arg(line.name(), quantities::text(line.returnableQty(), quantities::Decimals::three),
             quantities::text(line.quantity(), quantities::Decimals::three),
             quantities::text(line.returnedQuantity(), quantities::Decimals::three));
}

} // namespace vildo
