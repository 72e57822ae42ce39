#pragma once
// Domain layer: when goods count as an expense under the "income minus expenses" regime: once they are both
// sold and paid to the supplier.

#include "core/money.h"

#include <QList>
#include <QMap>
#include <QSet>

#include <optional>

namespace vildo {

// A posted receipt document with a supplier.
struct ReceiptToPay
{
    qint64 documentId = 0;
    qint64 supplierId = 0;
    Money totalMoney{};
};

// Walks the receipts in the given order (oldest first). A receipt that what is left of its supplier's
// payments covers is paid and takes its total off; one that is not covered is skipped, and what is left stays
// for the supplier's later receipts.
QSet<qint64> paidReceipts(QMap<qint64, Money> paymentsBySupplier, const QList<ReceiptToPay>& receipts);

// Goods taken from one batch by a sale.
struct SoldFromBatch
{
    double quantity = 0;
    Money unitCostMoney{};
    std::optional<qint64>
        documentId{}; // the batch's receipt; none for opening stock, customer returns or a lost batch
    // Unit cost × quantity, rounded half up.
    Money costMoney() const { return unitCostMoney.multiply(quantity); }
};

struct GoodsRecognition
{
    Money sold{};
    Money recognised{};
};

GoodsRecognition recogniseGoods(const QList<SoldFromBatch>& consumption, const QSet<qint64>& paidDocuments);

} // namespace vildo
