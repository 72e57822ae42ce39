#include "domain/documents/document_records.h"

#include "domain/models/checked_reads.h"

#include <cmath>

namespace vildo {

Money documentLineValue(DocumentType type, const Product& product, Money enteredCost)
{
    switch (type) {
    case DocumentType::receipt:
    case DocumentType::supplierReturn:
        return enteredCost;
    case DocumentType::writeoff:
        return product.costMoney();
    case DocumentType::inventory:
    case DocumentType::internalUse:
    case DocumentType::surplus:
    case DocumentType::transfer:
    case DocumentType::order:
        break;
    }
    return product.priceMoney();
}

Money documentTotal(DocumentType type, const QList<DocumentLine>& lines)
{
    Money total;
    for (const DocumentLine& line : lines)
        total = total + documentLineValue(type, line.product, line.cost).multiply(std::abs(line.quantity));
    return total;
}

DocumentItem DocumentItem::fromMap(const QVariantMap& map)
{
    const CheckedRow row(map);
    DocumentItem item;
    item.id = models::requiredId(row);
    item.documentId = models::requiredIntegerOrNull(row, QStringLiteral("document_id")).value_or(0);
    item.productId = models::requiredIntegerOrNull(row, QStringLiteral("product_id"));
    item.name = models::requiredText(row, QStringLiteral("name"));
    item.quantity = models::requiredNumber(row, QStringLiteral("qty"));
    item.costMoney = models::requiredMoney(row, QStringLiteral("cost"));
    item.priceMoney = models::requiredMoney(row, QStringLiteral("price"));
    item.unit = models::requiredText(row, QStringLiteral("unit"), QStringLiteral("шт"));
    return item;
}

} // namespace vildo
