/*
 * Values document lines by document type, sums them into a document total, derives an expiry date
 * from production date and shelf life, and builds a DocumentItem from a database row.
 * documentTotal depends on documentLineValue for the per-unit value of each line.
 */
#include "domain/documents/document_records.h"

#include "domain/models/checked_reads.h"

#include <cmath>

namespace vildo {

Money documentLineValue(DocumentType type, const Product& product, Money enteredCost)
{
    // Receipts and supplier returns use the cost entered on the line, and write-offs use the
    // product's stored cost. Every other listed type falls through to the product's price.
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

std::optional<QDate> expiryFromProduction(const QDate& producedOn, int shelfLifeDays)
{
    // An invalid production date, or a shelf life of zero or less, gives no expiry. A product made
    // on day D with a 30-day shelf life expires on D + 30.
    if (!producedOn.isValid() || shelfLifeDays <= 0)
        return std::nullopt;
    return producedOn.addDays(shelfLifeDays);
}

DocumentItem DocumentItem::fromMap(const QVariantMap& map)
{
    const CheckedRow row(map);
    DocumentItem item;
    item.id = models::requiredId(row);
    // A NULL document_id becomes 0, while a NULL product_id stays absent.
    item.documentId = models::requiredIntegerOrNull(row, QStringLiteral("document_id")).value_or(0);
    item.productId = models::requiredIntegerOrNull(row, QStringLiteral("product_id"));
    item.name = models::requiredText(row, QStringLiteral("name"));
    item.quantity = models::requiredNumber(row, QStringLiteral("qty"));
    item.costMoney = models::requiredMoney(row, QStringLiteral("cost"));
    item.priceMoney = models::requiredMoney(row, QStringLiteral("price"));
    item.unit = models::requiredText(row, QStringLiteral("unit"), QStringLiteral("шт"));
    // Read by the draft and form readers; the lists that leave them out get empty values.
    item.batchNumber = row.optional(QStringLiteral("batch_number")).toString();
    // expires_on is parsed as an ISO date. A missing, NULL or unparsable value leaves expiresOn at
    // its default instead of storing an invalid date.
    const QVariant expires = row.optional(QStringLiteral("expires_on"));
    if (!expires.isNull() && expires.isValid()) {
        const QDate date = QDate::fromString(expires.toString(), Qt::ISODate);
        if (date.isValid())
            item.expiresOn = date;
    }
    // The VAT rate and the VAT amount are set only when their columns are present and non-NULL.
    // vat_minor is handed to Money::fromMinor as a whole number.
    const QVariant vatRate = row.optional(QStringLiteral("vat_rate"));
    if (!vatRate.isNull() && vatRate.isValid())
        item.vatPercent = vatRate.toInt();
    const QVariant vat = row.optional(QStringLiteral("vat_minor"));
    if (!vat.isNull() && vat.isValid())
        item.vatMoney = Money::fromMinor(vat.toLongLong());
    item.zone = row.optional(QStringLiteral("zone")).toString();
    return item;
}

} // namespace vildo
