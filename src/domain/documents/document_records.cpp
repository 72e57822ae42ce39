#include "domain/documents/document_records.h"

namespace vildo {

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
