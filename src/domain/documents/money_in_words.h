#pragma once

// Domain layer: amounts of money and whole numbers written out in Russian words, as printed forms need them.

#include "core/money.h"

#include <QString>

namespace vildo {

// "Одна тысяча двести тридцать четыре рубля 56 копеек": the roubles in words with their word in the right
// case, the kopecks as two digits, the first letter upper case. A negative amount starts with "Минус".
QString moneyInWords(const Money& amount);

// A number in words, masculine ("ноль", "двадцать один", "две тысячи"); thousands are feminine.
// Every group up to the quintillions has its scale word, so any 64-bit value reads correctly.
QString numberInWords(quint64 number);

// One group of three digits, 0 < group < 1000; feminine gives "одна" and "две".
QString chunkInWords(int group, bool feminine);

// The form of a counted noun: one for 1, 21, 101…; few for 2–4, 22–24…; many for 0, 5–20, 11–14, 111…
QString pluralForm(quint64 count, const QString& one, const QString& few, const QString& many);

} // namespace vildo
