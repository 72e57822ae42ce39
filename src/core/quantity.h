#pragma once
// Core layer: quantities of goods. How a typed quantity is read, how a quantity is written for a person and
// for the books, and the one tolerance every comparison of quantities uses.

#include <QString>

#include <cmath>
#include <optional>

namespace vildo::quantities {

// Sums of fractional quantities miss by rounding errors far below a gram: closer than this is the same.
inline constexpr double tolerance = 1e-9;

inline bool isZero(double value)
{
    return std::fabs(value) <= tolerance;
}

inline bool equal(double a, double b)
{
    return std::fabs(a - b) <= tolerance;
}

// More is wanted than there is, beyond the tolerance; exceeds(x, 0) is "x is more than nothing".
inline bool exceeds(double wanted, double available)
{
    return wanted - available > tolerance;
}

// Within the tolerance of a whole number; never for NaN or infinities.
bool isWhole(double value);

// Goods in these units are weighed or measured out, not counted: кг, г, л, мл, м, см (any case, a trailing
// dot ignored). Such goods take up to three decimals; others are sold whole unless their card says so.
bool isFractionalUnit(const QString& unit);
// To three decimals, halves away from zero: the finest quantity a sale keeps (a gram of a kilogram).
double toThousandths(double value);

// How a quantity that is not whole is written: two decimals on screens and receipts ("2,50"), three on
// printed forms and in messages about stock ("2,500"), to the gram.
enum class Decimals
{
    two = 2,
    three = 3,
};

// For a person: digits grouped with no-break spaces, a decimal comma and "-" for a minus, as amounts are
// written. A whole quantity (within the tolerance) shows its digits alone ("3", "1 250"); any other shows
// `decimals` decimals, halves rounded up; NaN and infinities show "—".
QString text(double value, Decimals decimals = Decimals::two);
// The same in a unit: "114,50 кг", "3 шт", with a no-break space; an empty unit is left out. With two
// decimals a fractional unit still shows its third one when it is not zero ("0,456 кг", "2,50 кг").
QString text(double value, const QString& unit, Decimals decimals = Decimals::two);
// The number text(value, unit) writes, without the unit: for lines that name the unit once.
QString number(double value, const QString& unit);
// What a field to be edited starts with: whole quantities as digits, others with up to three decimals and at
// least two ("2,50", "0,375"), so a limit kept to the gram shows to the gram.
QString editable(double value);

// What a person typed: a decimal comma or point, ordinary or no-break spaces between digit groups, an
// optional sign. Absent for an empty text and anything else that is not a finite number.
std::optional<double> parse(const QString& typed);

// The text the books keep (audit values and other stored texts): the shortest decimal that reads back as the
// same number, with a point and always a fractional part: "2.0", "0.5", "0.30000000000000004". Stored
// texts keep this form; a person is shown text().
QString bookText(double value);

} // namespace vildo::quantities
