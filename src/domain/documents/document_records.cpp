#include "domain/documents/document_records.h"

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

DocumentItem DocumentItem::fromMap(const QVariantMap& row)
{
    DocumentItem item;
    item.id = models::readId(row);
    item.documentId = models::readOptionalInteger(row, QStringLiteral("document_id")).value_or(0);
    item.productId = models::readOptionalInteger(row, QStringLiteral("product_id"));
    item.name = models::readText(row, QStringLiteral("name"));
    item.quantity = models::readNumber(row.value(QStringLiteral("qty")));
    item.costMoney = models::readMoney(row, QStringLiteral("cost"));
    item.priceMoney = models::readMoney(row, QStringLiteral("price"));
    item.unit = models::readText(row, QStringLiteral("unit"), QStringLiteral("шт"));
    return item;
}

} // namespace vildo
