/*
 * Maps each document type to its stored code, title, number prefix and creation-dialog hint
 * through one static table, and every lookup here scans those rows in order. Lookups by type go
 * through rowOf, which throws when the table has no row for the value. Lookups by code return an
 * empty optional or a fallback text instead. allDocumentTypes copies the table's order, so
 * reordering the rows reorders what screens offer.
 */
#include "domain/documents/document_type.h"

#include "core/errors.h"

#include <iterator>

namespace vildo {

namespace {

struct TypeRow
{
    DocumentType type;
    // The text kept in documents.type; documentTypeFromCode returns the first row whose code
    // matches.
    const char* code;
    const char* title;
    const char* prefix;
    const char* hint;
};

// One table, so a type cannot get a title without a prefix.
const TypeRow typeRows[] = {
    {DocumentType::receipt, "receipt", "Поступление", "ПН", "Товар пришёл от поставщика"},
    {DocumentType::writeoff, "writeoff", "Списание", "СП", "Порча, бой, истёк срок годности"},
    {DocumentType::inventory, "inventory", "Инвентаризация", "ИНВ",
     "Пересчёт: остаток станет равен фактическому"},
    {DocumentType::supplierReturn, "supplier_return", "Возврат поставщику", "ВП",
     "Товар уезжает обратно, долг поставщику уменьшается"},
    {DocumentType::internalUse, "internal_use", "Внутреннее потребление", "ВП-Х",
     "Товар взят для нужд магазина, а не испорчен"},
    {DocumentType::surplus, "surplus", "Оприходование излишков", "ОПР",
     "Нашли больше, чем числилось — приходуем по средней цене"},
    {DocumentType::transfer, "transfer", "Перемещение", "ПЕР",
     "Товар переезжает между складами, общий остаток не меняется"},
    {DocumentType::order, "order", "Заказ поставщику", "ЗАК",
     "Заказ ничего не меняет на складе, пока товар не принят"},
};

// Throws argumentError, not the UserError used for bad text, when an enum value has no row, such
// as one cast from an unchecked integer.
const TypeRow& rowOf(DocumentType type)
{
    for (const TypeRow& row : typeRows) {
        if (row.type == type)
            return row;
    }
    throw argumentError(QStringLiteral("Неизвестный тип документа"));
}

} // namespace

const QList<DocumentType>& allDocumentTypes()
{
    // Built from the table on the first call and kept; the returned reference stays valid
    // afterwards.
    static const QList<DocumentType> types = [] {
        QList<DocumentType> list;
        for (const TypeRow& row : typeRows)
            list.append(row.type);
        return list;
    }();
    return types;
}

QString documentTypeCode(DocumentType type)
{
    return QString::fromLatin1(rowOf(type).code);
}

std::optional<DocumentType> documentTypeFromCode(const QString& code)
{
    for (const TypeRow& row : typeRows) {
        if (code == QLatin1String(row.code))
            return row.type;
    }
    return std::nullopt;
}

DocumentType requireDocumentType(const QString& code)
{
    if (const auto type = documentTypeFromCode(code))
        return *type;
    throw UserError(QStringLiteral("Неверный тип документа"));
}

QString documentTypeTitle(DocumentType type)
{
    return QString::fromUtf8(rowOf(type).title);
}

QString documentTitleForCode(const QString& code)
{
    const auto type = documentTypeFromCode(code);
    return type ? documentTypeTitle(*type) : QStringLiteral("Документ");
}

QString documentTypeHint(DocumentType type)
{
    return QString::fromUtf8(rowOf(type).hint);
}

// "return" has no DocumentType but still gets "ВЗ", so customer returns do not fall back to "ДОК".
QString documentNumberPrefix(const QString& code)
{
    if (const auto type = documentTypeFromCode(code))
        return QString::fromUtf8(rowOf(*type).prefix);
    if (code == QLatin1String("return"))
        return QStringLiteral("ВЗ");
    return QStringLiteral("ДОК");
}

QString formatDocumentNumber(const QString& prefix, int year, qint64 counter)
{
    // The counter is zero-padded to six decimal digits: ("СП", 2024, 57) gives "СП-2024-000057".
    return QStringLiteral("%1-%2-%3").arg(prefix).arg(year).arg(counter, 6, 10, QLatin1Char('0'));
}

} // namespace vildo
