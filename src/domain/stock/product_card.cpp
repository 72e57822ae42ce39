/*
 * Cleans a product card's texts and checks the card before it is saved. The CleanFields
 * constructor trims each text and fills in the unit and scale code. check then reads the raw
 * numbers together with the cleaned texts and throws a UserError carrying the first failing rule's
 * sentence. The caller must build CleanFields first, because check tests the cleaned name, barcode
 * and scale code. The caller also supplies the CodeTaken callback that check asks about barcode
 * and scale-code uniqueness.
 */
#include "domain/stock/product_card.h"

#include "core/errors.h"
#include "core/text_cleaning.h"

namespace vildo::product_card {

CleanFields::CleanFields(const ProductFields& fields)
    : name(cleanName(fields.name)), barcode(fields.barcode.trimmed()), sku(fields.sku.trimmed()),
      category(fields.category.trimmed()), unit(fields.unit.trimmed()),
      manufacturer(fields.manufacturer.trimmed()), country(fields.country.trimmed()),
      storagePlace(fields.storagePlace.trimmed())
{
    // The default is applied after trimming, so a unit made only of spaces also becomes "шт".
    if (unit.isEmpty())
        unit = QStringLiteral("шт");
    scaleCode = fields.scaleCode.trimmed();
    // Leading zeros go but the last character stays: "00123" becomes "123", and "000" becomes "0",
    // which check then rejects.
    while (scaleCode.size() > 1 && scaleCode.startsWith(QLatin1Char('0')))
        scaleCode.remove(0, 1);
}

QString barcodeTakenMessage()
{
    return QStringLiteral("Такой штрихкод уже используется");
}

QString openingStockReason()
{
    return QStringLiteral("Начальный остаток");
}

void check(const ProductFields& fields, const CleanFields& clean, const CodeTaken& taken)
{
    if (clean.name.isEmpty())
        throw UserError(QStringLiteral("Введите название товара"));
    if (fields.price < Money::zero() || fields.cost < Money::zero() || fields.minStock < 0 ||
        fields.stock < 0 || fields.wholesalePrice < Money::zero() || fields.minPrice < Money::zero() ||
        fields.maxStock < 0)
        throw UserError(QStringLiteral("Цена и количество не могут быть отрицательными"));
    // A minimum price of zero means none is set; only a positive one is compared with the retail
    // price.
    if (fields.minPrice > Money::zero() && fields.price < fields.minPrice)
        throw UserError(QStringLiteral("Минимальная цена не может быть выше розничной"));
    // A maximum stock of zero means no maximum, so only a positive one is compared with the
    // minimum.
    if (fields.maxStock > 0 && fields.minStock > fields.maxStock)
        throw UserError(QStringLiteral("Максимальный остаток не может быть меньше минимального"));
    // The lookup runs only for a non-empty barcode, so any number of products may have no barcode.
    if (!clean.barcode.isEmpty() && taken(Code::barcode, clean.barcode))
        throw UserError(barcodeTakenMessage());
    if (!clean.scaleCode.isEmpty()) {
        // A valid code has at most nine characters, each an ASCII digit. A longer code or one with
        // any other character fails with the same sentence as an all-zero code, which
        // normalisation has already turned into "0".
        bool digits = clean.scaleCode.size() <= 9;
        for (const QChar c : clean.scaleCode)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digits || clean.scaleCode == QStringLiteral("0"))
            throw UserError(QStringLiteral("Код для весов — от 1 до 9 цифр, не одни нули"));
        // The lookup runs only once the format passes, and with the normalised code, so "0123" and
        // "123" count as the same code.
        if (taken(Code::scaleCode, clean.scaleCode))
            throw UserError(QStringLiteral("Такой код для весов уже используется"));
    }
}

} // namespace vildo::product_card
