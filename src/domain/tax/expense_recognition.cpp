/*
 * Works out how much of the cost of goods sold becomes an expense in a period under the
 * sold-and-paid rule. addReceiptPayments uses paidBefore and paidAmounts to spread each supplier's
 * payments over its receipts, as of the period's start and as of its end. receiptsChangedIn picks
 * the older receipts whose paid amount moved during the period. recogniseGoodsOf builds a
 * ReceiptGoods for those receipts and for every receipt with sales in the period, then sums them
 * through recogniseGoods. costScaledTo and addCosts shape the per-receipt cost maps that feed it.
 */
#include "domain/tax/expense_recognition.h"

#include <algorithm>
#include <iterator>

namespace vildo {

// The payments map is taken by value because the walk spends it down supplier by supplier.
QMap<qint64, Money> paidAmounts(QMap<qint64, Money> paymentsBySupplier, const QList<ReceiptToPay>& receipts)
{
    QMap<qint64, Money> paid;
    QList<const ReceiptToPay*> skipped;
    for (const ReceiptToPay& receipt : receipts) {
        // operator[] inserts zero for a supplier without payments, so all of that supplier's
        // receipts end up skipped.
        Money& left = paymentsBySupplier[receipt.supplierId];
        // Example: with 100 left and receipts of 60, 50 and 30, the 60 is paid (40 left), the 50
        // is skipped and the 30 is paid (10 left); the second pass then gives the 50's receipt 10.
        if (left < receipt.totalMoney) {
            skipped.append(&receipt);
            continue;
        }
        left = left - receipt.totalMoney;
        paid.insert(receipt.documentId, receipt.totalMoney);
    }
    // The skipped receipts are visited in their original order, so the oldest gets part payment
    // first.
    for (const ReceiptToPay* receipt : std::as_const(skipped)) {
        Money& left = paymentsBySupplier[receipt->supplierId];
        // Once a supplier has nothing left, its remaining skipped receipts get no entry at all.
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
    // A zero or negative total, or a receipt paid in full or more, gives back the whole cost.
    if (total <= Money() || paid >= total)
        return cost;
    if (paid <= Money())
        return Money();
    // Kopecks times kopecks stays far inside a double's exact range for any shop's receipts.
    const double share = static_cast<double>(cost.minor()) * static_cast<double>(paid.minor()) /
                         static_cast<double>(total.minor());
    // Example: cost 300 kopecks with 100 paid of 400 gives 300·100/400 = 75; a result of 0.5
    // rounds half up to 1.
    return Money::fromMinor(roundToInt(share, Rounding::halfUp));
}

Money ReceiptGoods::recognisedMoney() const
{
    // Example: total 1000, soldBefore 400, soldIn 200, paid 500 at the start and 1000 at the end:
    // 600 − 200 = 400. That is the 200 sold in the period plus 200 of earlier sales that the new
    // payment brings in.
    return paidShareOf(soldBefore + soldIn, paidAtEnd, totalMoney) -
           paidShareOf(soldBefore, paidAtStart, totalMoney);
}

GoodsRecognition recogniseGoods(const QList<ReceiptGoods>& receipts, Money withoutDocument)
{
    GoodsRecognition result;
    result.withoutDocument = withoutDocument;
    // Goods without a receipt count as sold but add nothing to recognised or pending.
    result.sold = withoutDocument;
    for (const ReceiptGoods& goods : receipts) {
        result.sold = result.sold + goods.soldIn;
        result.recognised = result.recognised + goods.recognisedMoney();
        result.pending = result.pending + goods.pendingMoney();
    }
    return result;
}

CostByReceipt costScaledTo(const CostByReceipt& pieces, Money target)
{
    const Money total = Money::sum(pieces.values());
    // Empty pieces, or pieces summing to zero, put the whole target under noReceipt, even when the
    // target is zero.
    if (pieces.isEmpty() || total == Money())
        return {{noReceipt, target}};
    CostByReceipt scaled;
    Money given;
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it) {
        // The last key in map order takes the target less what the earlier keys got, so the result
        // always sums exactly to the target.
        if (std::next(it) == pieces.cend()) {
            scaled[it.key()] = target - given;
            break;
        }
        // Example: pieces 1 and 2 with target 100: the first gets round(33.33) = 33 and the last
        // gets 67.
        const Money part = Money::fromMinor(
            roundToInt(static_cast<double>(target.minor()) * static_cast<double>(it.value().minor()) /
                           static_cast<double>(total.minor()),
                       Rounding::halfUp));
        scaled[it.key()] = part;
        given = given + part;
    }
    return scaled;
}

void addCosts(CostByReceipt& into, const CostByReceipt& pieces)
{
    // value() gives zero for an absent key, so a new key simply starts at its piece.
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it)
        into[it.key()] = into.value(it.key()) + it.value();
}

Money paidBefore(const QList<SupplierPaymentEntry>& payments, const QString& moment)
{
    Money total;
    for (const SupplierPaymentEntry& payment : payments) {
        // Only entries strictly before `moment` count, compared as texts; adjustments are always
        // left out.
        if (payment.kind == QLatin1String("adjustment") || !(payment.paidAt < moment))
            continue;
        // Refunds subtract; payments and advances add.
        total = total + (payment.kind == QLatin1String("refund") ? -payment.amount : payment.amount);
    }
    // Refunds that exceed the payments give zero paid rather than a negative amount.
    return std::max(total, Money());
}

void addReceiptPayments(QHash<qint64, ReceiptPayments>& into, qint64 supplierId,
                        const QList<SupplierPaymentEntry>& payments,
                        const QList<SupplierReceiptEntry>& receipts, const QString& start, const QString& end)
{
    QList<ReceiptToPay> atStart;
    QList<ReceiptToPay> atEnd;
    for (const SupplierReceiptEntry& receipt : receipts) {
        // insert replaces any earlier entry with the same id and resets its paid amounts to zero
        // until they are filled below.
        into.insert(receipt.id, {receipt.total, receipt.createdAt, {}, {}});
        // A receipt created before start joins both lists, one created within the period joins
        // only atEnd, and a later one joins neither, so no payment reaches it.
        if (receipt.createdAt < start)
            atStart.append({receipt.id, supplierId, receipt.total});
        if (receipt.createdAt < end)
            atEnd.append({receipt.id, supplierId, receipt.total});
    }
    // Each allocation starts from a map holding only this supplier, so its payments can only cover
    // its own receipts.
    const QMap<qint64, Money> paidAtStart = paidAmounts({{supplierId, paidBefore(payments, start)}}, atStart);
    const QMap<qint64, Money> paidAtEnd = paidAmounts({{supplierId, paidBefore(payments, end)}}, atEnd);
    // Receipts missing from an allocation keep the zero paid amounts set by the insert above.
    for (auto it = paidAtStart.cbegin(); it != paidAtStart.cend(); ++it)
        into[it.key()].paidAtStart = it.value();
    for (auto it = paidAtEnd.cbegin(); it != paidAtEnd.cend(); ++it)
        into[it.key()].paidAtEnd = it.value();
}

ChangedReceipts receiptsChangedIn(const QHash<qint64, ReceiptPayments>& receipts, const QString& start)
{
    ChangedReceipts changed;
    for (auto it = receipts.cbegin(); it != receipts.cend(); ++it) {
        // Receipts created at or after start are skipped, since none of their goods could have
        // been sold before the period.
        if (it->paidAtStart == it->paidAtEnd || !(it->createdAt < start))
            continue;
        changed.ids.insert(it.key());
        // An empty oldestCreatedAt means none has been found yet; moments are compared as texts.
        if (changed.oldestCreatedAt.isEmpty() || it->createdAt < changed.oldestCreatedAt)
            changed.oldestCreatedAt = it->createdAt;
    }
    return changed;
}

GoodsRecognition recogniseGoodsOf(const QHash<qint64, ReceiptPayments>& receipts,
                                  const ChangedReceipts& changed, const CostByReceipt& soldBefore,
                                  const CostByReceipt& soldIn, Money withoutDocument)
{
    // The involved receipts are the changed ones plus every receipt with sales in the period. For
    // receipts whose paid amount did not move, soldBefore is passed as zero.
    QSet<qint64> involved = changed.ids;
    for (auto it = soldIn.cbegin(); it != soldIn.cend(); ++it)
        involved.insert(it.key());
    QList<ReceiptGoods> goods;
    for (const qint64 id : std::as_const(involved)) {
        // For an id missing from `receipts`, such as noReceipt, value() gives an all-zero entry;
        // its zero total makes paidShareOf recognise the whole cost.
        const ReceiptPayments receipt = receipts.value(id);
        goods.append({receipt.total, changed.ids.contains(id) ? soldBefore.value(id) : Money(),
                      soldIn.value(id), receipt.paidAtStart, receipt.paidAtEnd});
    }
    return recogniseGoods(goods, withoutDocument);
}

} // namespace vildo
