#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <compare>
#include <initializer_list>
#include <optional>

namespace vildo {

// How a floating amount becomes a whole number; the rule works on the magnitude, the sign is put back after.
enum class Rounding
{
    halfUp,   // away from zero from a fraction of 0.499999999 (so 0.285 * 100 gives 29, not 28)
    halfEven, // a fraction within 1e-9 of 0.5 goes to the even neighbour
    down,     // toward zero
    up,       // away from zero for any fraction
};

// The one rounding used for every conversion from floating numbers. Throws std::invalid_argument
// for NaN, infinities and magnitudes of 2^63 or more, which no 64-bit integer can hold.
qint64 roundToInt(double value, Rounding mode);

// The decimal form typed amounts and numbers share: optional sign, digits with an optional "." fraction,
// optional exponent, nothing else. Absent for any other text and for values that are not finite.
std::optional<double> parseDecimal(const QString& text);

// An exact amount in kopecks. Immutable; arithmetic that would leave the 64-bit range throws
// std::invalid_argument instead of wrapping round.
class Money
{
public:
    constexpr Money() = default;

    static constexpr Money fromMinor(qint64 minor) { return Money(minor); }
    static constexpr Money zero() { return Money(); }
    // Roubles, rounded half-up to kopecks.
    static Money fromRubles(double rubles);
    // A value read from the database: NULL -> zero, integer -> kopecks, REAL -> roubles,
    // text -> parsed as typed (zero when it does not parse).
    static Money fromSql(const QVariant& value);
    // What a user typed: grouping spaces, a decimal comma or point and a trailing "₽" are accepted.
    // Absent for anything else, and for more than 10^12 roubles either way.
    static std::optional<Money> tryParse(const QString& text);

    constexpr qint64 minor() const { return m_minor; }
    double toDouble() const { return static_cast<double>(m_minor) / 100.0; }

    Money operator+(const Money& other) const;
    Money operator-(const Money& other) const;
    Money operator-() const;
    Money abs() const;
    // Rounded half-up; this is how a price meets a fractional quantity.
    Money multiply(double factor) const;
    Money percent(double percentage) const;
    // Shares that add up to this amount exactly; the first ones carry the leftover kopecks.
    QList<Money> allocate(int parts) const;
    // One share per weight, in proportion, truncated; leftover kopecks go to the first shares in order.
    QList<Money> allocateByWeights(const QList<double>& weights) const;

    template <typename Range> static Money sum(const Range& amounts)
    {
        Money total;
        for (const Money& amount : amounts)
            total = total + amount;
        return total;
    }
    static Money sum(std::initializer_list<Money> amounts)
    {
        return sum<std::initializer_list<Money>>(amounts);
    }

    // -1, 0 or 1, by kopecks.
    int compareTo(const Money& other) const { return (m_minor > other.m_minor) - (m_minor < other.m_minor); }
    friend constexpr bool operator==(const Money&, const Money&) = default;
    friend constexpr std::strong_ordering operator<=>(const Money&, const Money&) = default;

    // "-1 234,56" with no-break spaces; withSymbol adds a no-break space and "₽".
    QString format(bool withSymbol = false) const;
    QString toString() const { return format(true); }

private:
    constexpr explicit Money(qint64 minor) : m_minor(minor) {}

    qint64 m_minor = 0;
};

} // namespace vildo
