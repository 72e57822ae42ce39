#pragma once

// Domain layer: the kinds of stock document, their stored codes, titles and number prefixes.

#include <QList>
#include <QString>

#include <optional>

namespace vildo {

// Stored in documents.type by its code.
enum class DocumentType
{
    receipt,        // "receipt": goods from a supplier
    writeoff,       // "writeoff": spoiled, broken or expired goods
    inventory,      // "inventory": a stock count
    supplierReturn, // "supplier_return": goods sent back to the supplier
    internalUse,    // "internal_use": goods taken for the shop's own needs
    surplus,        // "surplus": goods found beyond the books
    transfer,       // "transfer": goods moved between warehouses
    order,          // "order": a purchase order, moves nothing
};

// The eight types in the order the screens offer them.
const QList<DocumentType>& allDocumentTypes();

QString documentTypeCode(DocumentType type);
// Absent for any text that is not one of the eight codes.
std::optional<DocumentType> documentTypeFromCode(const QString& code);
// The code as a type, or UserError "Неверный тип документа".
DocumentType requireDocumentType(const QString& code);

QString documentTypeTitle(DocumentType type);
// The title of a stored code; "Документ" for any other text.
QString documentTitleForCode(const QString& code);
// What the creation dialog explains under the type.
QString documentTypeHint(DocumentType type);

// The number prefix of a code: the eight types, "ВЗ" for customer returns ("return"), "ДОК" for the rest.
QString documentNumberPrefix(const QString& code);
inline QString documentNumberPrefix(DocumentType type)
{
    return documentNumberPrefix(documentTypeCode(type));
}
// Prefix-year-counter, the counter padded to six digits: ПН-2025-001234. Wider counters simply grow.
QString formatDocumentNumber(const QString& prefix, int year, qint64 counter);

} // namespace vildo
