/*
 * Parses the values of a УПД's attributes and checks its arithmetic: strict decimal and money
 * text, VAT rates, unit names for ОКЕИ codes and seller addresses. The reader calls checkLine as
 * each line closes and checkTotals once all lines are read; any failure throws UserError with a
 * sentence naming the line or total.
 */
#include "domain/documents/upd_values.h"

#include "core/errors.h"
#include "core/quantity.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace vildo::upd_values {

std::optional<double> decimal(const QString& text)
{
    // Only a dot as the decimal mark, an optional minus and no exponent; "12,5" or "1e3" is
    // refused.
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return parseDecimal(text);
}

std::optional<Money> money(const QString& text)
{
    // Up to 15 whole digits and at most two decimals: "12.5" pads its fraction to "50" and gives
    // 1250 kopecks; "-3.07" gives -307; "1.234" is refused.
    static const QRegularExpression pattern(QStringLiteral("^(-?)([0-9]{1,15})(?:\\.([0-9]{1,2}))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 whole = match.captured(2).toLongLong();
    const qint64 fraction = match.captured(3).leftJustified(2, u'0').toLongLong();
    const qint64 minor = whole * 100 + fraction;
    return Money::fromMinor(match.captured(1).isEmpty() ? minor : -minor);
}

std::optional<std::optional<int>> vatRate(const QString& text)
{
    // Spaces and case are ignored: "20 %" becomes "20%", "Без НДС" becomes "безндс".
    const QString rate = text.simplified().remove(u' ').toCaseFolded();
    if (rate == QStringLiteral("безндс"))
        return std::optional<int>();
    static const QList<int> percents = {22, 20, 10, 7, 5, 0};
    for (const int percent : percents) {
        if (rate == QString::number(percent) + u'%')
            return std::optional<int>(percent);
    }
    // A rate outside the list, such as "18%", gives no value, which the reader refuses.
    return std::nullopt;
}

QString unitOfOkei(const QString& code)
{
    static const QHash<QString, QString> units = {
        {QStringLiteral("796"), QStringLiteral("шт")},  {QStringLiteral("166"), QStringLiteral("кг")},
        {QStringLiteral("163"), QStringLiteral("г")},   {QStringLiteral("112"), QStringLiteral("л")},
        {QStringLiteral("111"), QStringLiteral("мл")},  {QStringLiteral("006"), QStringLiteral("м")},
        {QStringLiteral("778"), QStringLiteral("упак")}, {QStringLiteral("715"), QStringLiteral("пар")},
        {QStringLiteral("704"), QStringLiteral("набор")},
    };
    // An empty or unlisted code falls back to "шт".
    return units.value(code.trimmed(), QStringLiteral("шт"));
}

QString addressText(const QXmlStreamAttributes& attributes)
{
    // A free-text address wins; otherwise the structured parts present are joined in this order
    // with commas.
    const QString text = attributes.value(QStringLiteral("АдрТекст")).toString().simplified();
    if (!text.isEmpty())
        return text;
    QStringList parts;
    for (const char* name : {"Индекс", "Район", "Город", "НаселПункт", "Улица", "Дом", "Корпус", "Кварт"}) {
        const QString part = attributes.value(QString::fromUtf8(name)).toString().simplified();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

namespace {

QString lineLabel(const UpdLine& line)
{
    return QStringLiteral("Строка %1 «%2»").arg(line.number).arg(line.name);
}

int decimalsOf(const QString& text)
{
    const qsizetype point = text.indexOf(u'.');
    // "12.345" gives 3; a text without a point gives 0.
    return point < 0 ? 0 : int(text.size() - point - 1);
}

QString priceText(double price)
{
    // The price as the file gives it, with a decimal comma and no trailing zeros past the kopecks.
    QString text = QString::number(price, 'f', 6);
    // 12.5 prints as "12.500000" and is chopped to "12.50", then "12,50"; 12.3456 stops at
    // "12.3456" since only zeros are chopped.
    while (text.endsWith(u'0') && text.indexOf(u'.') < text.size() - 3)
        text.chop(1);
    return text.replace(u'.', u',');
}

} // namespace

void checkLine(const UpdLine& line, const QString& priceText_)
{
    const QString label = lineLabel(line);
    // Quantity 3 at a price written as 33.33 expects 9999 kopecks; the allowance is 1 + 3 × 0.5 =
    // 2.5, so an amount of 100.00 passes. Written as 33.3333 the allowance is only 1 kopeck.
    const double expectedKopecks = line.quantity * line.price * 100.0;
    // A price written to the kopeck may be off by half a kopeck a unit; the amount itself by one kopeck.
    const double allowance = 1.0 + (decimalsOf(priceText_) <= 2 ? line.quantity * 0.5 : 0.0) + 1e-6;
    if (std::fabs(expectedKopecks - double(line.amountWithoutVat.minor())) > allowance) {
        // The expected amount in the message is rounded half up to the kopeck.
        const Money expected = Money::fromMinor(roundToInt(expectedKopecks, Rounding::halfUp));
        throw UserError(label + QStringLiteral(": стоимость без НДС %1 не равна количеству × цене (%2 × %3 = %4)")
                                    .arg(line.amountWithoutVat.format(),
                                         quantities::text(line.quantity, quantities::Decimals::three),
                                         priceText(line.price), expected.format()));
    }
    if (line.vatPercent) {
        // 10000 kopecks at 20 % expects 2000; the file's VAT may differ from it by one kopeck.
        const Money expected = Money::fromMinor(
            roundToInt(double(line.amountWithoutVat.minor()) * *line.vatPercent / 100.0, Rounding::halfUp));
        if ((expected - line.vat).abs() > Money::fromMinor(1))
            throw UserError(label + QStringLiteral(": НДС %1 % от %2 — %3, а в файле %4")
                                        .arg(*line.vatPercent)
                                        .arg(line.amountWithoutVat.format(), expected.format(),
                                             line.vat.format()));
    } else if (line.vat != Money::zero()) {
        throw UserError(label + QStringLiteral(": товар без НДС, а сумма НДС %1").arg(line.vat.format()));
    }
    // The amount with VAT must equal the other two exactly, with no tolerance.
    if (line.amountWithoutVat + line.vat != line.amountWithVat)
        throw UserError(label + QStringLiteral(": стоимость с НДС %1 не равна %2 + НДС %3")
                                    .arg(line.amountWithVat.format(), line.amountWithoutVat.format(),
                                         line.vat.format()));
}

void checkTotals(const UpdDocument& document)
{
    Money withoutVat;
    Money vat;
    Money withVat;
    for (const UpdLine& line : document.lines) {
        withoutVat = withoutVat + line.amountWithoutVat;
        vat = vat + line.vat;
        withVat = withVat + line.amountWithVat;
    }
    // The stated totals must equal the sums of the lines exactly, checked without VAT, VAT, then
    // with VAT, so the first that differs names the sentence.
    const auto check = [](const QString& what, Money stated, Money summed) {
        if (stated != summed)
            throw UserError(QStringLiteral("Итог УПД %1 %2 не равен сумме строк %3")
                                .arg(what, stated.format(), summed.format()));
    };
    check(QStringLiteral("без НДС"), document.totalWithoutVat, withoutVat);
    check(QStringLiteral("по НДС"), document.totalVat, vat);
    check(QStringLiteral("с НДС"), document.totalWithVat, withVat);
}

} // namespace vildo::upd_values
