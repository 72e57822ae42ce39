#pragma once

// Domain layer: the kinds of line in the stock movement journal and how quantities are written in messages.

#include <QString>

#include <optional>

namespace vildo {

// Stored in stock_movements.type by its code. The quantity is signed: positive into stock, negative out.
enum class MovementType
{
    in,          // "in"
    out,         // "out"
    adjust,      // "adjust": a count or a reconciliation, signed difference
    transferOut, // "transfer_out"
    transferIn,  // "transfer_in"
    reverse,     // "reverse": undoes one line of a cancelled document
};

QString movementTypeCode(MovementType type);
std::optional<MovementType> movementTypeFromCode(const QString& code);

// A whole number without decimals ("3", "1 500"), anything else with exactly three ("2,500").
QString quantityText(double quantity);
// The shortest decimal that reads back as the same number, always with a fractional part: 2.0, 0.5, 1.25.
QString shortestDecimalText(double quantity);

} // namespace vildo
