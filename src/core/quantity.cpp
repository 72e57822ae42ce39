/*
 * Implements the quantity helpers. isWhole, which uses the shared tolerance, decides whether a
 * value shows as digits alone or with decimals. The digit layout is left to decimalText. parse
 * normalises spaces and commas and defers to parseDecimal. bookText writes the shortest round-trip
 * form with std::to_chars.
 */
#include "core/quantity.h"

#include "core/formatters.h"
#include "core/money.h"

#include <QStringList>

#include <charconv>
#include <iterator>

namespace vildo::quantities {

bool isWhole(double value)
{
    // For example, 2.9999999999 misses 3 by 1e-10, which is within 1e-9, so it counts as whole.
    return std::isfinite(value) && std::fabs(value - std::round(value)) <= tolerance;
}

bool isFractionalUnit(const QString& unit)
{
    // "КГ." lowers to "кг." and loses its dot, so it matches.
    QString name = unit.trimmed().toLower();
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    static const QStringList fractional = {QStringLiteral("кг"), QStringLiteral("г"),  QStringLiteral("л"),
                                           QStringLiteral("мл"), QStringLiteral("м"),  QStringLiteral("см")};
    return fractional.contains(name);
}

double toThousandths(double value)
{
    // std::round sends halves away from zero; 1.2344 becomes 1234.4, then 1234, then 1.234.
    return std::round(value * 1000.0) / 1000.0;
}

QString text(double value, Decimals decimals)
{
    // A sum of many lines may miss a whole number by a rounding error; it still shows as whole.
    if (isWhole(value))
        return decimalText(std::round(value), 0);
    return decimalText(value, static_cast<int>(decimals));
}

QString number(double value, const QString& unit)
{
    return isFractionalUnit(unit) && std::isfinite(value) && !isWhole(value) ? editable(value) : text(value);
}

QString text(double value, const QString& unit, Decimals decimals)
{
    // Only the two-decimal form lets a fractional unit keep a third decimal; with three decimals
    // every unit is written alike.
    const QString number = decimals == Decimals::two ? quantities::number(value, unit) : text(value, decimals);
    return unit.isEmpty() ? number : number + QChar(0x00A0) + unit;
}

QString editable(double value)
{
    if (isWhole(value))
        return decimalText(std::round(value), 0);
    QString shown = decimalText(value, 3);
    // Only one trailing zero is chopped, so "2,500" becomes "2,50" and two decimals remain.
    if (shown.endsWith(QLatin1Char('0')))
        shown.chop(1);
    return shown;
}

std::optional<double> parse(const QString& typed)
{
    QString cleaned = typed.trimmed();
    // Spaces are removed wherever they stand, not only between digit groups.
    cleaned.remove(QLatin1Char(' '));
    cleaned.remove(QChar(0x00A0));
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    return parseDecimal(cleaned);
}

QString bookText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    char buffer[400];
    // Fixed format without a precision gives the shortest text that reads back exactly. The 400
    // bytes hold the longest such text, a largest double of 309 digits.
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::fixed);
    QString written = QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
    if (!written.contains(QLatin1Char('.')))
        written += QStringLiteral(".0");
    return written;
}

} // namespace vildo::quantities
