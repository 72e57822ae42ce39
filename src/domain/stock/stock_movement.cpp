#include "domain/stock/stock_movement.h"

#include "core/formatters.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <string>

namespace vildo {

namespace {

struct MovementRow
{
    MovementType type;
    const char* code;
};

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
    return {};
}

std::optional<MovementType> movementTypeFromCode(const QString& code)
{
    for (const MovementRow& row : movementRows) {
        if (code == QLatin1String(row.code))
            return row.type;
    }
    return std::nullopt;
}

QString quantityText(double quantity)
{
    return decimalText(quantity, std::isfinite(quantity) && quantity == std::floor(quantity) ? 0 : 3);
}

QString shortestDecimalText(double quantity)
{
    if (!std::isfinite(quantity))
        return QString::number(quantity);
    char buffer[400];
    const auto result =
        std::to_chars(std::begin(buffer), std::end(buffer), quantity, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace vildo
