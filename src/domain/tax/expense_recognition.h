#pragma once
// Domain layer: when goods count as an expense under the "income minus expenses" regime: in the period in
// which the later of "sold" and "paid to the supplier" happens, for the paid share of their receipt.

#include "core/money.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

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

// Where goods sold came from: their cost by the supplier's receipt behind them, under noReceipt for goods
// without one (opening stock, surpluses, a lost batch).
using CostByReceipt = QMap<qint64, Money>;
constexpr qint64 noReceipt = 0;

// `pieces` scaled to add up to `target` exactly, each rounded half up and the last taking the rounding;
// all of it without a receipt when there are no pieces or they add up to zero.
CostByReceipt costScaledTo(const CostByReceipt& pieces, Money target);
void addCosts(CostByReceipt& into, const CostByReceipt& pieces);

// A supplier's payment as stored. Stored moments are UTC texts, compared as texts with the period's bounds.
struct SupplierPaymentEntry
{
    QString kind{}; // "payment", "advance", "refund" or "adjustment"
    Money amount{};
    QString paidAt{};
};

// What was paid before `moment`: payments and advances less the money the supplier gave back, never below
// zero. Adjustments change the debt, never what was paid.
Money paidBefore(const QList<SupplierPaymentEntry>& payments, const QString& moment);

// A posted receipt of the supplier, in the order payments cover them (oldest first).
struct SupplierReceiptEntry
{
    qint64 id = 0;
    Money total{};
    QString createdAt{};
};

// A receipt with what its supplier had paid of it when the period began and when it ended.
struct ReceiptPayments
{
    Money total{};
    QString createdAt{};
    Money paidAtStart{};
    Money paidAtEnd{};
};

// One supplier's receipts, each with its paid amounts at `start` and `end`, added to `into`. A receipt takes
// payments only once it exists, so a later one never reaches into a past period.
void addReceiptPayments(QHash<qint64, ReceiptPayments>& into, qint64 supplierId,
                        const QList<SupplierPaymentEntry>& payments,
                        const QList<SupplierReceiptEntry>& receipts, const QString& start,
                        const QString& end);

// Receipts that existed before the period and whose paid amount changed in it: they recognise, or take back,
// goods sold before the period as well. `oldestCreatedAt` is the earliest of them, empty when there are none.
struct ChangedReceipts
{
    QSet<qint64> ids;
    QString oldestCreatedAt{};
};
ChangedReceipts receiptsChangedIn(const QHash<qint64, ReceiptPayments>& receipts, const QString& start);

// The period's goods: sold in it by receipt (`soldIn`, `withoutDocument`), sold before it through the changed
// receipts (`soldBefore`), and what each receipt was paid.
GoodsRecognition recogniseGoodsOf(const QHash<qint64, ReceiptPayments>& receipts,
                                  const ChangedReceipts& changed, const CostByReceipt& soldBefore,
                                  const CostByReceipt& soldIn, Money withoutDocument);

} // namespace vildo
