#include "domain/tax/expense_recognition.h"

#include <algorithm>

namespace vildo {

QMap<qint64, Money> paidAmounts(QMap<qint64, Money> paymentsBySupplier, const QList<ReceiptToPay>& receipts)
{
    QMap<qint64, Money> paid;
    QList<const ReceiptToPay*> skipped;
    for (const ReceiptToPay& receipt : receipts) {
        Money& left = paymentsBySupplier[receipt.supplierId];
        if (left < receipt.totalMoney) {
            skipped.append(&receipt);
            continue;
        }
        left = left - receipt.totalMoney;
        paid.insert(receipt.documentId, receipt.totalMoney);
    }
    for (const ReceiptToPay* receipt : std::as_const(skipped)) {
        Money& left = paymentsBySupplier[receipt->supplierId];
        if (left <= Money())
            continue;
        const Money part = std::min(left, receipt->totalMoney);
        left = left - part;
        paid.insert(receipt->documentId, part);
    }
    return paid;
}

Money paidShareOf(Money cost, Money paid, Money total)
{
    if (total <= Money() || paid >= total)
        return cost;
    if (paid <= Money())
        return Money();
    // Kopecks times kopecks stays far inside a double's exact range for any shop's receipts.
    const double share = static_cast<double>(cost.minor()) * static_cast<double>(paid.minor()) /
                         static_cast<double>(total.minor());
    return Money::fromMinor(roundToInt(share, Rounding::halfUp));
}

Money ReceiptGoods::recognisedMoney() const
{
    return paidShareOf(soldBefore + soldIn, paidAtEnd, totalMoney) -
           paidShareOf(soldBefore, paidAtStart, totalMoney);
}

GoodsRecognition recogniseGoods(const QList<ReceiptGoods>& receipts, Money withoutDocument)
{
    GoodsRecognition result;
    result.withoutDocument = withoutDocument;
    result.sold = withoutDocument;
    for (const ReceiptGoods& goods : receipts) {
        result.sold = result.sold + goods.soldIn;
        result.recognised = result.recognised + goods.recognisedMoney();
        result.pending = result.pending + goods.pendingMoney();
    }
    return result;
}

} // namespace vildo
