#pragma once
// Domain layer: what quantity of a product the till may sell.

#include "domain/models/models.h"

#include <QString>

#include <optional>

namespace vildo {

// The quantity typed or scanned for a product, as the cart keeps it: to the gram (three decimals, halves
// up) for goods sold in fractions, whole for the rest. Fails with "Количество должно быть больше нуля" and,
// for a fraction of goods sold whole, "«…» продаётся только целым количеством".
double saleQuantity(const Product& product, double wanted);

// "3*", "0,456*" or "3*4600…": a quantity typed before a scan or a choice, and the rest of the text.
// Absent when the text does not start with a number followed by "*". Fails with "Количество должно быть
// больше нуля" for "0*" or "-1*".
struct QuantityPrefix
{
    double quantity = 0;
    QString rest;
};
std::optional<QuantityPrefix> quantityPrefix(const QString& text);

} // namespace vildo
