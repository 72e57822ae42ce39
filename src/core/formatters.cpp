#include "core/formatters.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace vildo {

QString moneyText(const Money& amount)
{
    return amount.format(true);
}

QString signedAmount(const Money& amount, bool withSymbol)
{
    return (amount > Money() ? QStringLiteral("+") : QString()) + amount.format(withSymbol);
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
    cleaned.remove(QChar(0x00A0));
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    return parseDecimal(cleaned).value_or(0.0);
}

namespace {

// Below this a value times 10^6 is still an exact whole number of a double.
constexpr double exactLimit = 9e15;

// The digits of a magnitude, a no-break space before every third digit from the right that has one to its
// left, as Money::format groups roubles.
void appendGrouped(QString& text, quint64 magnitude)
{
    char buffer[32];
    char* const end = buffer + sizeof buffer;
    char* at = end;
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            *--at = char(0xA0);
        *--at = char('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    text += QString::fromLatin1(at, end - at);
}

} // namespace

QString countText(qint64 value)
{
    QString text;
    if (value < 0)
        text += QLatin1Char('-');
    appendGrouped(text, value < 0 ? 0 - quint64(value) : quint64(value));
    return text;
}

QString decimalText(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, 6);
    if (!std::isfinite(value))
        return QStringLiteral("—");
    quint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const double scaled = std::fabs(value) * double(scale);
    if (scaled >= exactLimit) {
        // No fraction is left to show at this size; the locale groups the same way.
        static const QLocale russian(QLocale::Russian, QLocale::Russia);
        QString text = russian.toString(value, 'f', decimals);
        text.replace(russian.negativeSign(), QStringLiteral("-"));
        return text;
    }
    // Rounded as amounts are, so 0.285 shows as 0,29 with two decimals.
    const auto units = quint64(roundToInt(scaled, Rounding::halfUp));
    QString text;
    if (value < 0 && units != 0)
        text += QLatin1Char('-');
    appendGrouped(text, units / scale);
    if (decimals > 0)
        text += QLatin1Char(',') + QString::number(units % scale).rightJustified(decimals, QLatin1Char('0'));
    return text;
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
