#pragma once

// Domain layer: the kinds of line in the stock movement journal.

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

} // namespace vildo
