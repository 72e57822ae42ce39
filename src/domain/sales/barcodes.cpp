/*
 * Computes and checks EAN-13 check digits, and reads and stores the templates that say how an
 * in-store scale barcode carries a product code and a weight or a price. It decodes such barcodes
 * against those templates, turns a barcode amount into a weight, and makes shop codes. Template
 * prefixes are two digits from 20 to 29. shop_codes::prefix picks the highest one that no template
 * holds.
 */
#include "domain/sales/barcodes.h"

#include "core/errors.h"
#include "core/money.h"

#include <QSet>
#include <QStringList>

#include <cmath>

namespace vildo {

namespace {

bool allDigits(const QString& text)
{
    for (const QChar c : text) {
        // Compares code units against ASCII '0' to '9', so other Unicode digits are rejected,
        // unlike with QChar::isDigit.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool inStorePrefix(const QString& prefix)
{
    return prefix.size() == 2 && prefix.at(0) == QLatin1Char('2') && allDigits(prefix);
}

} // namespace

namespace ean13 {

int checkDigit(const QString& first12)
{
    if (first12.size() != 12 || !allDigits(first12))
        return -1;
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += first12.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    // The outer % 10 turns a sum that is already a multiple of ten into check digit 0 instead of
    // 10. A sum of 87 gives 3.
    return (10 - sum % 10) % 10;
}

bool looksLike(const QString& code)
{
    return code.size() == 13 && allDigits(code);
}

bool isValid(const QString& code)
{
    return looksLike(code) && checkDigit(code.left(12)) == code.at(12).digitValue();
}

} // namespace ean13

namespace scale_templates {

QList<ScaleTemplate> defaults()
{
    return {ScaleTemplate{}};
}

QString problem(const ScaleTemplate& entry)
{
    if (!inStorePrefix(entry.prefix))
        return QStringLiteral("Префикс шаблона весов — две цифры от 20 до 29");
    if (entry.codeDigits < 1 || entry.codeDigits > 9)
        return QStringLiteral("Код товара в шаблоне весов занимает от 1 до 9 цифр");
    return {};
}

void check(const QList<ScaleTemplate>& templates)
{
    QSet<QString> prefixes;
    for (const ScaleTemplate& entry : templates) {
        const QString sentence = problem(entry);
        if (!sentence.isEmpty())
            throw UserError(sentence);
        // Duplicate prefixes are refused because readScaleBarcode uses the first template that
        // matches, so a later one with the same prefix could never be reached.
        if (prefixes.contains(entry.prefix))
            throw UserError(QStringLiteral("Префикс %1 уже занят другим шаблоном весов").arg(entry.prefix));
        prefixes.insert(entry.prefix);
    }
}

QString toText(const QList<ScaleTemplate>& templates)
{
    QStringList lines;
    for (const ScaleTemplate& entry : templates)
        lines << QStringLiteral("%1;%2;%3")
                     .arg(entry.prefix)
                     .arg(entry.codeDigits)
                     .arg(entry.content == ScaleContent::weightGrams ? QStringLiteral("weight")
                                                                     : QStringLiteral("price"));
    // Writes one template per line as prefix;digits;weight or price, which is the form fromText
    // reads back.
    return lines.join(QLatin1Char('\n'));
}

QList<ScaleTemplate> fromText(const QString& text)
{
    QList<ScaleTemplate> templates;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.trimmed().split(QLatin1Char(';'));
        // Malformed lines, a non-numeric digit count, unknown content words and templates that
        // fail problem are each skipped, without failing the whole text.
        if (parts.size() != 3)
            continue;
        bool ok = false;
        ScaleTemplate entry;
        entry.prefix = parts[0].trimmed();
        entry.codeDigits = parts[1].trimmed().toInt(&ok);
        const QString content = parts[2].trimmed();
        if (!ok || (content != QStringLiteral("weight") && content != QStringLiteral("price")))
            continue;
        entry.content =
            content == QStringLiteral("weight") ? ScaleContent::weightGrams : ScaleContent::priceKopecks;
        if (problem(entry).isEmpty())
            templates.append(entry);
    }
    return templates;
}

} // namespace scale_templates

std::optional<ScaleReading> readScaleBarcode(const QString& code, const QList<ScaleTemplate>& templates)
{
    if (!ean13::looksLike(code))
        return std::nullopt;
    for (const ScaleTemplate& entry : templates) {
        if (!scale_templates::problem(entry).isEmpty() || !code.startsWith(entry.prefix))
            continue;
        // The check digit is tested only once a template prefix matches, so an ordinary product
        // code returns nothing here instead of throwing.
        if (!ean13::isValid(code))
            throw UserError(
                QStringLiteral("Штрихкод %1 считан с ошибкой: неверная контрольная цифра").arg(code));
        ScaleReading reading;
        const QString plu = code.mid(2, entry.codeDigits);
        // The product code starts after the two-digit prefix. Converting it through a number drops
        // leading zeros, so 00123 becomes 123.
        reading.scaleCode = QString::number(plu.toULongLong());
        reading.content = entry.content;
        const qint64 value = code.mid(2 + entry.codeDigits, entry.valueDigits()).toLongLong();
        if (entry.content == ScaleContent::weightGrams) {
            if (value == 0)
                throw UserError(QStringLiteral("В штрихкоде весов %1 нулевой вес").arg(code));
            // The value follows the product code. A weight is in grams, so 01250 becomes 1.25 kg;
            // a price is in kopecks.
            reading.weightKg = double(value) / 1000.0;
        } else {
            if (value == 0)
                throw UserError(QStringLiteral("В штрихкоде весов %1 нулевая сумма").arg(code));
            reading.amount = Money::fromMinor(value);
        }
        return reading;
    }
    return std::nullopt;
}

double quantityForAmount(Money amount, Money price, const QString& productName)
{
    if (price <= Money::zero())
        throw UserError(QStringLiteral("У товара «%1» не указана цена: сумму со штрихкода не перевести в вес")
                            .arg(productName));
    // Whole grams: kopecks × 1000 ÷ price kopecks, halves up, in integers so nothing drifts.
    const qint64 grams = (amount.minor() * 1000 * 2 + price.minor()) / (price.minor() * 2);
    // Amount 5000 at price 40000 per kilogram: (10000000 + 40000) / 80000 = 125 grams, or 0.125.
    // An amount below half a gram's price rounds to 0 and is refused.
    if (grams <= 0)
        throw UserError(QStringLiteral("Сумма на штрихкоде меньше цены одного грамма «%1»").arg(productName));
    return double(grams) / 1000.0;
}

namespace shop_codes {

QString prefix(const QList<ScaleTemplate>& templates)
{
    QSet<QString> taken;
    for (const ScaleTemplate& entry : templates)
        taken.insert(entry.prefix);
    // Tries 29 first and then counts downward, so the result is the highest free prefix.
    for (int candidate = 29; candidate >= 20; --candidate) {
        const QString text = QString::number(candidate);
        if (!taken.contains(text))
            return text;
    }
    throw UserError(QStringLiteral("Все префиксы 20–29 заняты шаблонами весов"));
}

QString make(const QString& prefix, quint64 serial)
{
    const QString first12 =
        prefix + QStringLiteral("%1").arg(serial % 10'000'000'000ULL, 10, 10, QLatin1Char('0'));
    return first12 + QString::number(ean13::checkDigit(first12));
}

} // namespace shop_codes

} // namespace vildo
