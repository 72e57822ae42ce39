#pragma once
// Domain layer: what the product card accepts, one rule for the card's own save and for a catalogue file.

#include "domain/stock/catalogue_records.h"

#include <QString>

#include <functional>

namespace vildo::product_card {

// The card's texts as they are stored; the name loses what would garble it on lists, labels and receipts,
// an empty unit is "шт", and a scale code loses its leading zeros ("00123" on a scale is "123").
struct CleanFields
{
    QString name, barcode, sku, category, unit, manufacturer, country, storagePlace, scaleCode;

    explicit CleanFields(const ProductFields& fields);
};

// Which code another active product may already hold.
enum class Code
{
    barcode,
    scaleCode,
};

// Answers whether an active product other than the one being saved holds this code.
using CodeTaken = std::function<bool(Code code, const QString& value)>;

// The card's checks in the order the card makes them; fails with the first one's sentence: "Введите название
// товара", "Цена и количество не могут быть отрицательными", "Минимальная цена не может быть выше
// розничной", "Максимальный остаток не может быть меньше минимального", "Такой штрихкод уже используется",
// "Код для весов — от 1 до 9 цифр, не одни нули", "Такой код для весов уже используется".
void check(const ProductFields& fields, const CleanFields& clean, const CodeTaken& taken);

// The sentence for a barcode another active product holds.
QString barcodeTakenMessage();
// The reason on a new product's opening stock: its journal line and its batch.
QString openingStockReason();

} // namespace vildo::product_card
