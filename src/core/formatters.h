#pragma once

#include "core/money.h"

#include <QDateTime>
#include <QString>

namespace vildo {

// How every screen and printed form shows amounts, numbers and times, and reads what was typed.

// "1 234,56 ₽" with no-break spaces.
QString moneyText(const Money& amount);
// A movement with its sign always written, as Money::format writes the rest: "+1 234,56", "-8 117,00",
// "0,00".
QString signedAmount(const Money& amount, bool withSymbol = false);
// Roubles shown exactly as moneyText(Money::fromRubles(roubles)) shows them.
QString money(double roubles);
// What was typed, or fallback when it is not an amount.
Money moneyFrom(const QString& text, Money fallback = Money());
// A typed number; a space (ordinary or no-break) for grouping and a decimal comma are accepted, anything
// unreadable gives 0.
double numberFrom(const QString& text);

// Every number on screen is written one way, the way amounts are: digits grouped by threes with a no-break
// space, a decimal comma and "-" for a minus.
//
// Quantities of goods are written by core/quantity.h.
//
// A count: "3 000", "-12".
QString countText(qint64 value);
// A number with exactly `decimals` decimals (0 to 6): "12,5" for 12.46 with one.
QString decimalText(double value, int decimals);
// "dd.MM.yyyy HH:mm", shown as given: values read from the database are already local.
QString dateTimeText(const QDateTime& moment);

// For exports of many rows, appended in place without a string made per value:
// "yyyy-MM-ddTHH:mm:ss.zzz" of the date-time's own fields,
void appendIsoStamp(QString& text, const QDateTime& moment);
// and "dd.MM.yyyy".
void appendDayText(QString& text, const QDate& date);

} // namespace vildo
