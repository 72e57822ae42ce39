#pragma once
// Domain layer: shop barcodes. EAN-13 check digits, the in-store codes the program gives goods of its own,
// and the codes a shop scale prints, read by the templates kept in the settings.

#include "core/money.h"

#include <QList>
#include <QString>

#include <optional>

namespace vildo {

namespace ean13 {

// The check digit of twelve digits; -1 when `first12` is not exactly twelve digits.
int checkDigit(const QString& first12);
// Thirteen digits whose last is the check digit of the others.
bool isValid(const QString& code);
// Thirteen digits, whatever the last one is: a code meant as EAN-13.
bool looksLike(const QString& code);

} // namespace ean13

// What the digits after a scale template's product code hold.
enum class ScaleContent
{
    weightGrams,  // the weight in grams
    priceKopecks, // the amount to pay in kopecks
};

// How a shop scale lays out its EAN-13: two prefix digits (20–29, kept for in-store use), then the
// product's scale code, then the weight or the price, then the check digit.
struct ScaleTemplate
{
    QString prefix = QStringLiteral("22");
    int codeDigits = 5; // 1 to 9; the value takes the other 10 - codeDigits digits
    ScaleContent content = ScaleContent::weightGrams;

    int valueDigits() const { return 10 - codeDigits; }
    bool operator==(const ScaleTemplate&) const = default;
};

namespace scale_templates {

// Prefix 22, five digits of the product's code, five digits of weight in grams.
QList<ScaleTemplate> defaults();
// "Два знака префикса 20–29…" style sentence for a template that cannot be used; empty when it can.
QString problem(const ScaleTemplate& entry);
// Checks every template and that no prefix is used twice. Fails with the first problem's sentence.
void check(const QList<ScaleTemplate>& templates);

// The stored form, one template a line: "22;5;weight" or "23;5;price".
QString toText(const QList<ScaleTemplate>& templates);
// Lines that cannot be read are left out.
QList<ScaleTemplate> fromText(const QString& text);

} // namespace scale_templates

// A scale code read: which product (its scale code, without leading zeros) and how much of it.
struct ScaleReading
{
    QString scaleCode;
    ScaleContent content = ScaleContent::weightGrams;
    double weightKg = 0; // for weightGrams
    Money amount;        // for priceKopecks
};

// Reads a scanned code by the first template whose prefix it starts with. Absent when the code is not
// thirteen digits or no template has its prefix. Fails with "Штрихкод … считан с ошибкой: неверная
// контрольная цифра" when the check digit is wrong, and "В штрихкоде весов … нулевой вес" (or "нулевая
// сумма") when the value is zero.
std::optional<ScaleReading> readScaleBarcode(const QString& code, const QList<ScaleTemplate>& templates);

// The quantity a price code sells: amount ÷ price, to three decimals (halves up). Fails with "У товара
// «…» не указана цена: сумму со штрихкода не перевести в вес" for a product without a price, and "Сумма на
// штрихкоде меньше цены одного грамма «…»" when the quantity would be zero.
double quantityForAmount(Money amount, Money price, const QString& productName);

namespace shop_codes {

// The in-store prefix new codes of the program take: the highest of 20–29 that no scale template uses,
// so a generated code is never read as a weight. Fails with "Все префиксы 20–29 заняты шаблонами весов"
// when every prefix is a template's.
QString prefix(const QList<ScaleTemplate>& templates);
// prefix + ten digits of `serial` (taken modulo 10^10, zero-padded) + the check digit.
QString make(const QString& prefix, quint64 serial);

} // namespace shop_codes

} // namespace vildo
