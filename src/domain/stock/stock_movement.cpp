/*
 * Maps each MovementType to the text code stored in stock_movements.type and back. Both directions
 * walk the same table, so they cannot drift apart.
 */
#include "domain/stock/stock_movement.h"

namespace vildo {

namespace {

struct MovementRow
{
    MovementType type;
    const char* code;
};

// One row per enumerator; each code must be unique for the reverse lookup to have one answer.
const MovementRow movementRows[] = {
    {MovementType::in, "in"},
    {MovementType::out, "out"},
    {MovementType::adjust, "adjust"},
    {MovementType::transferOut, "transfer_out"},
    {MovementType::transferIn, "transfer_in"},
    {MovementType::reverse, "reverse"},
};

} // namespace

QString movementTypeCode(MovementType type)
{
    for (const MovementRow& row : movementRows) {
        if (row.type == type)
            return QString::fromLatin1(row.code);
    }
    // A value the table lacks gives an empty string.
    return {};
}

std::optional<MovementType> movementTypeFromCode(const QString& code)
{
    for (const MovementRow& row : movementRows) {
        if (code == QLatin1String(row.code))
            return row.type;
    }
    // The comparison is case-sensitive, so "IN" or any other unknown code gives nullopt.
    return std::nullopt;
}

} // namespace vildo
