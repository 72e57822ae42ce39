#pragma once
// Domain layer: when goods count as an expense under the "income minus expenses" regime: in the period in
// which the later of "sold" and "paid to the supplier" happens, for the paid share of their receipt.

#include "core/money.h"

#include <QList>
#include <QMap>

namespace vildo {

// A posted receipt document with a supplier.
struct ReceiptToPay
{
    qint64 documentId = 0;
    qint64 supplierId = 0;
    Money totalMoney{};
};

// How much of each receipt its supplier's payments cover. The receipts are walked in the given order (oldest
// first): one that what is left covers in full is paid and takes its total off; one that is not covered is
// skipped, and what is left stays for the supplier's later receipts. What is still left after the walk goes
// to the skipped receipts, oldest first, as part payments. Receipts without a cent paid are absent.
QMap<qint64, Money> paidAmounts(QMap<qint64, Money> paymentsBySupplier, const QList<ReceiptToPay>& receipts);

// The part of `cost` that `paid` out of `total` covers, rounded half up; all of it for a receipt of zero.
Money paidShareOf(Money cost, Money paid, Money total);

// One receipt's goods over a period. Sold amounts are costs net of what customers brought back.
struct ReceiptGoods
{
    Money totalMoney{};
    Money soldBefore{}; // sold before the period; only needed when the paid amount changed in it
    Money soldIn{};     // sold in the period
    Money paidAtStart{};
    Money paidAtEnd{};

    // What became an expense in the period: the paid share of everything sold by its end, less the paid share
    // of what was sold by its start. A payment moves earlier sales into this period; a return takes back.
    Money recognisedMoney() const;
    // Sold in the period and not paid for by its end.
    Money pendingMoney() const { return soldIn - paidShareOf(soldIn, paidAtEnd, totalMoney); }
};

struct GoodsRecognition
{
    Money sold{};            // all goods sold in the period, returns taken off
    Money recognised{};      // became an expense in the period
    Money pending{};         // sold in the period, not yet paid to the supplier
    Money withoutDocument{}; // sold in the period with no supplier's receipt behind them (opening stock)
};

GoodsRecognition recogniseGoods(const QList<ReceiptGoods>& receipts, Money withoutDocument);

} // namespace vildo
