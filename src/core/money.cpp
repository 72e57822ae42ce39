#include "core/money.h"

#include "core/errors.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vildo {

namespace {

// 2^63: the first magnitude a qint64 cannot hold.
constexpr double kInt64Limit = 9223372036854775808.0;
// More roubles than any shop types; keeps every parsed amount far inside the kopeck range.
constexpr double kMaxParsedRubles = 1e12;

const QChar kNoBreakSpace(0x00A0);

std::invalid_argument tooLarge()
{
    return argumentError(QStringLiteral("Сумма слишком велика"));
}

std::invalid_argument noParts()
{
    return argumentError(QStringLiteral("Нужна хотя бы одна доля"));
}

qint64 checkedAdd(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        throw tooLarge();
    return result;
}

qint64 checkedSub(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        throw tooLarge();
    return result;
}

quint64 magnitude(qint64 value)
{
    // Unsigned negation, so that the most negative value has a magnitude too.
    return value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
}

} // namespace

qint64 roundToInt(double value, Rounding mode)
{
    if (!std::isfinite(value) || std::fabs(value) >= kInt64Limit)
        throw argumentError(QStringLiteral("Нельзя округлить ") +
                            QString::number(value, 'g', QLocale::FloatingPointShortest));

    const bool negative = std::signbit(value);
    const double whole = std::floor(std::fabs(value));
    const double fraction = std::fabs(value) - whole;
    const qint64 n = static_cast<qint64>(whole);

    // A fraction only exists below 2^52, so n + 1 cannot overflow.
    qint64 r = n;
    switch (mode) {
    case Rounding::halfUp:
        if (fraction >= 0.499999999)
            r = n + 1;
        break;
    case Rounding::halfEven:
        if (std::fabs(fraction - 0.5) < 1e-9)
            r = n % 2 == 0 ? n : n + 1;
        else if (fraction > 0.5)
            r = n + 1;
        break;
    case Rounding::down:
        break;
    case Rounding::up:
        if (fraction > 0)
            r = n + 1;
        break;
    }
    return negative ? -r : r;
}

std::optional<double> parseDecimal(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Money Money::fromRubles(double rubles)
{
    return Money(roundToInt(rubles * 100.0, Rounding::halfUp));
}

Money Money::fromSql(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return Money();
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return Money(value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const quint64 kopecks = value.toULongLong();
        if (kopecks > static_cast<quint64>(std::numeric_limits<qint64>::max()))
            throw tooLarge();
        return Money(static_cast<qint64>(kopecks));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return fromRubles(value.toDouble());
    default:
        return tryParse(value.toString()).value_or(Money());
    }
}

std::optional<Money> Money::tryParse(const QString& text)
{
    QString cleaned = text.trimmed();
    cleaned.remove(kNoBreakSpace);
    cleaned.remove(QLatin1Char(' '));
    cleaned.remove(QStringLiteral("₽"));
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    // Read as decimal digits, never through a double: above about 131 000 roubles a double times 100
    // lands just below a half kopeck and rounds the wrong way.
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?)(?:([0-9]+)(?:\\.([0-9]*))?|\\.([0-9]+))(?:[eE]([+-]?[0-9]+))?$"));
    const QRegularExpressionMatch match = pattern.match(cleaned);
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = match.captured(1) == QLatin1String("-");
    const QString fraction = match.captured(3) + match.captured(4);
    QString digits = match.captured(2) + fraction;
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.isEmpty())
        return Money();

    bool exponentOk = true;
    const QString exponentText = match.captured(5);
    const qint64 exponent = exponentText.isEmpty() ? 0 : exponentText.toLongLong(&exponentOk);
    if (!exponentOk || exponent > 1000 || exponent < -1000)
        return exponentOk && exponent < 0 ? std::optional<Money>(Money()) : std::nullopt;

    // The value is digits × 10^shift kopecks; the kept digits are the whole kopecks.
    const qint64 shift = exponent - fraction.size() + 2;
    const qint64 wholeDigits = digits.size() + shift;
    constexpr qint64 maxKopecks = qint64(kMaxParsedRubles) * 100;
    if (wholeDigits > 15)
        return std::nullopt;
    qint64 kopecks = 0;
    for (qint64 i = 0; i < wholeDigits; ++i)
        kopecks = kopecks * 10 + (i < digits.size() ? digits.at(i).digitValue() : 0);
    bool restNonZero = false;
    const qint64 firstDropped = std::max<qint64>(wholeDigits, 0);
    for (qint64 i = firstDropped; i < digits.size(); ++i)
        restNonZero = restNonZero || digits.at(i) != QLatin1Char('0');
    if (kopecks > maxKopecks || (kopecks == maxKopecks && restNonZero))
        return std::nullopt;
    // Half-up on the magnitude: a dropped part of half a kopeck or more goes away from zero.
    if (wholeDigits >= 0 && wholeDigits < digits.size() && digits.at(wholeDigits).digitValue() >= 5)
        ++kopecks;
    return Money(negative ? -kopecks : kopecks);
}

Money Money::operator+(const Money& other) const
{
    return Money(checkedAdd(m_minor, other.m_minor));
}

Money Money::operator-(const Money& other) const
{
    return Money(checkedSub(m_minor, other.m_minor));
}

Money Money::operator-() const
{
    return Money(checkedSub(0, m_minor));
}

Money Money::abs() const
{
    return m_minor < 0 ? -*this : *this;
}

Money Money::multiply(double factor) const
{
    const double product = static_cast<double>(m_minor) * factor;
    // A finite factor that leaves the range is an amount problem; a NaN or infinite one is refused by
    // roundToInt.
    if (std::isfinite(factor) && !(std::fabs(product) < kInt64Limit))
        throw tooLarge();
    return Money(roundToInt(product, Rounding::halfUp));
}

Money Money::percent(double percentage) const
{
    return multiply(percentage / 100.0);
}

QList<Money> Money::allocate(int parts) const
{
    if (parts < 1)
        throw noParts();
    const qint64 q = m_minor / parts;
    const qint64 r = m_minor % parts;
    const qint64 step = r > 0 ? 1 : -1;
    const qint64 extra = r < 0 ? -r : r;
    QList<Money> shares;
    shares.reserve(parts);
    for (int i = 0; i < parts; ++i)
        shares.append(Money(i < extra ? q + step : q));
    return shares;
}

QList<Money> Money::allocateByWeights(const QList<double>& weights) const
{
    if (weights.isEmpty())
        throw noParts();
    double total = 0;
    for (double weight : weights)
        total += weight;
    if (total == 0)
        return allocate(static_cast<int>(weights.size()));

    QList<Money> shares;
    shares.reserve(weights.size());
    qint64 assigned = 0;
    for (double weight : weights) {
        const qint64 share = roundToInt(static_cast<double>(m_minor) * weight / total, Rounding::down);
        shares.append(Money(share));
        assigned = checkedAdd(assigned, share);
    }

    // The leftover goes one kopeck at a time round the list from the first share; counting the rounds gives
    // the same shares as walking them kopeck by kopeck.
    const qint64 rest = checkedSub(m_minor, assigned);
    if (rest == 0)
        return shares;
    const quint64 restMagnitude = magnitude(rest);
    const quint64 count = static_cast<quint64>(shares.size());
    const quint64 each = restMagnitude / count;
    const quint64 extra = restMagnitude % count;
    for (quint64 i = 0; i < count; ++i) {
        const quint64 addMagnitude = each + (i < extra ? 1 : 0);
        const qint64 add =
            rest > 0 ? static_cast<qint64>(addMagnitude) : static_cast<qint64>(0 - addMagnitude);
        shares[static_cast<qsizetype>(i)] = Money(checkedAdd(shares[static_cast<qsizetype>(i)].m_minor, add));
    }
    return shares;
}

QString Money::format(bool withSymbol) const
{
    // Written backwards into a buffer of Latin-1 characters (the no-break space is one of them): amounts are
    // formatted by the tens of thousands in exports, and this makes one string per amount.
    char buffer[40];
    char* const end = buffer + sizeof buffer;
    char* at = end;
    quint64 absolute = magnitude(m_minor);
    *--at = char('0' + absolute % 10);
    *--at = char('0' + absolute / 10 % 10);
    *--at = ',';
    absolute /= 100;
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            *--at = char(0xA0);
        *--at = char('0' + absolute % 10);
        absolute /= 10;
        ++digits;
    } while (absolute != 0);
    if (m_minor < 0)
        *--at = '-';
    QString text = QString::fromLatin1(at, end - at);
    if (withSymbol)
        text += kNoBreakSpace + QStringLiteral("₽");
    return text;
}

} // namespace vildo
