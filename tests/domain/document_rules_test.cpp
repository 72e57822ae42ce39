/*
 * Checks the fixed mapping between each document type and its stored code, Russian title, number
 * prefix and hint, in both directions, and the fallbacks for codes outside that set. It also pins
 * the number format of prefix, year and zero-padded counter, and the round trip of stock movement
 * codes.
 */
#include "core/errors.h"
#include "domain/documents/document_type.h"
#include "domain/stock/stock_movement.h"

#include <gtest/gtest.h>

using namespace vildo;

TEST(DocumentTypeTest, CodesTitlesAndPrefixesRoundTrip)
{
    // One row per document type; the size assertion below fails when allDocumentTypes() gains a
    // type with no row here, so each new type needs its code, title and prefix added.
    const struct
    {
        DocumentType type;
        const char* code;
        QString title;
        QString prefix;
    } cases[] = {
        {DocumentType::receipt, "receipt", QStringLiteral("Поступление"), QStringLiteral("ПН")},
        {DocumentType::writeoff, "writeoff", QStringLiteral("Списание"), QStringLiteral("СП")},
        {DocumentType::inventory, "inventory", QStringLiteral("Инвентаризация"), QStringLiteral("ИНВ")},
        {DocumentType::supplierReturn, "supplier_return", QStringLiteral("Возврат поставщику"),
         QStringLiteral("ВП")},
        {DocumentType::internalUse, "internal_use", QStringLiteral("Внутреннее потребление"),
         QStringLiteral("ВП-Х")},
        {DocumentType::surplus, "surplus", QStringLiteral("Оприходование излишков"), QStringLiteral("ОПР")},
        {DocumentType::transfer, "transfer", QStringLiteral("Перемещение"), QStringLiteral("ПЕР")},
        {DocumentType::order, "order", QStringLiteral("Заказ поставщику"), QStringLiteral("ЗАК")},
    };
    ASSERT_EQ(allDocumentTypes().size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(documentTypeCode(c.type), code);
        EXPECT_EQ(documentTypeFromCode(code), c.type);
        EXPECT_EQ(documentTypeTitle(c.type), c.title);
        EXPECT_EQ(documentTitleForCode(code), c.title);
        EXPECT_EQ(documentNumberPrefix(c.type), c.prefix);
        EXPECT_FALSE(documentTypeHint(c.type).isEmpty());
    }
    // Customer returns share the numbering; anything else falls back.
    EXPECT_EQ(documentNumberPrefix(QStringLiteral("return")), QStringLiteral("ВЗ"));
    // Codes are matched exactly, so a capitalised code gets the generic prefix rather than the
    // receipt one.
    EXPECT_EQ(documentNumberPrefix(QStringLiteral("Receipt")), QStringLiteral("ДОК"));
    // The customer return code has a prefix of its own but no title of its own.
    EXPECT_EQ(documentTitleForCode(QStringLiteral("return")), QStringLiteral("Документ"));
    EXPECT_FALSE(documentTypeFromCode(QString()));
    // Where documentTypeFromCode gives an empty result for an unknown code, the requiring form
    // throws UserError instead.
    EXPECT_THROW(requireDocumentType(QStringLiteral("RECEIPT")), UserError);
}

TEST(DocumentTypeTest, NumberIsPrefixYearAndSixDigitCounter)
{
    // 1234 is padded to six digits; a counter longer than six digits is printed in full, never
    // cut, as the third case shows.
    EXPECT_EQ(formatDocumentNumber(QStringLiteral("ПН"), 2025, 1234), QStringLiteral("ПН-2025-001234"));
    EXPECT_EQ(formatDocumentNumber(QStringLiteral("ВП-Х"), 2024, 1), QStringLiteral("ВП-Х-2024-000001"));
    EXPECT_EQ(formatDocumentNumber(QStringLiteral("ПН"), 2025, 1234567), QStringLiteral("ПН-2025-1234567"));
}

TEST(StockMovementTest, MovementCodesRoundTrip)
{
    for (const MovementType type :
         {MovementType::in, MovementType::out, MovementType::adjust, MovementType::transferOut,
          MovementType::transferIn, MovementType::reverse})
        EXPECT_EQ(movementTypeFromCode(movementTypeCode(type)), type);
    EXPECT_EQ(movementTypeCode(MovementType::transferOut), QStringLiteral("transfer_out"));
    // A code outside the movement set gives an empty result rather than throwing.
    EXPECT_FALSE(movementTypeFromCode(QStringLiteral("sale")));
}
