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

namespace {

// Writes the value's last `width` digits, zero-padded, at `out`.
void putDigits(char* out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = char('0' + value % 10);
}

} // namespace

void appendIsoStamp(QString& text, const QDateTime& moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    char buffer[] = "0000-00-00T00:00:00.000";
    putDigits(buffer, date.year(), 4);
    putDigits(buffer + 5, date.month(), 2);
    putDigits(buffer + 8, date.day(), 2);
    putDigits(buffer + 11, time.hour(), 2);
    putDigits(buffer + 14, time.minute(), 2);
    putDigits(buffer + 17, time.second(), 2);
    putDigits(buffer + 20, time.msec(), 3);
    text += QLatin1StringView(buffer, 23);
}

void appendDayText(QString& text, const QDate& date)
{
    char buffer[] = "00.00.0000";
    putDigits(buffer, date.day(), 2);
    putDigits(buffer + 3, date.month(), 2);
    putDigits(buffer + 6, date.year(), 4);
    text += QLatin1StringView(buffer, 10);
}

} // namespace vildo
