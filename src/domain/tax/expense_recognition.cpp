#include "domain/tax/expense_recognition.h"

namespace vildo {

QSet<qint64> paidReceipts(QMap<qint64, Money> paymentsBySupplier, const QList<ReceiptToPay>& receipts)
{
    QSet<qint64> paid;
    for (const ReceiptToPay& receipt : receipts) {
        Money& left = paymentsBySupplier[receipt.supplierId];
        if (left < receipt.totalMoney)
            continue;
        left = left - receipt.totalMoney;
        paid.insert(receipt.documentId);
    }
    return paid;
}

GoodsRecognition recogniseGoods(const QList<SoldFromBatch>& consumption, const QSet<qint64>& paidDocuments)
{
    GoodsRecognition result;
    for (const SoldFromBatch& sold : consumption) {
        const Money cost = sold.costMoney();
        result.sold = result.sold + cost;
        if (sold.documentId && paidDocuments.contains(*sold.documentId))
            result.recognised = result.recognised + cost;
    }
    return result;
}

} // namespace vildo
