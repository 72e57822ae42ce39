#include "core/formatters.h"

#include <QLocale>

#include <cmath>

namespace vildo {

QString moneyText(const Money& amount)
{
    return amount.format(true);
}

QString money(double roubles)
{
    // Through Money rather than a locale's currency format, so both texts stay the same. What no kopeck
    // amount can hold (NaN, infinities, huge values) still gets the locale's text: a display helper must
    // not throw.
    if (std::isfinite(roubles) && std::fabs(roubles * 100.0) < 9223372036854775808.0)
        return moneyText(Money::fromRubles(roubles));
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return russian.toCurrencyString(roubles, QStringLiteral("₽"), 2);
}

Money moneyFrom(const QString& text, Money fallback)
{
    return Money::tryParse(text).value_or(fallback);
}

double numberFrom(const QString& text)
{
    QString cleaned = text.trimmed();
    cleaned.remove(QLatin1Char(' '));
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    return parseDecimal(cleaned).value_or(0.0);
}

QString quantity(double value)
{
    if (std::isfinite(value) && value == std::trunc(value))
        return value == 0 ? QStringLiteral("0") : QString::number(value, 'f', 0);
    return QString::number(value, 'f', 2);
}

QString dateTimeText(const QDateTime& moment)
{
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return russian.toString(moment, QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace vildo
