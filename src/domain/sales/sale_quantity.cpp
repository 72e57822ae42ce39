/*
 * Turns a wanted quantity into the one the cart keeps, and splits a leading "quantity*" off typed
 * or scanned text. Both refuse a quantity that is not above zero, and they share one sentence for
 * it.
 */
#include "domain/sales/sale_quantity.h"

#include "core/errors.h"
#include "core/quantity.h"

#include <cmath>

namespace vildo {

namespace {

const QString notPositive = QStringLiteral("Количество должно быть больше нуля");

} // namespace

double saleQuantity(const Product& product, double wanted)
{
    if (!std::isfinite(wanted) || !quantities::exceeds(wanted, 0))
        throw UserError(notPositive);
    if (!product.soldInFractions()) {
        if (!quantities::isWhole(wanted))
            throw UserError(QStringLiteral("«%1» продаётся только целым количеством").arg(product.name()));
        return std::round(wanted);
    }
    // A positive amount can still round to zero thousandths, e.g. 0.0004, which is why the check
    // below repeats the one at the top.
    const double kept = quantities::toThousandths(wanted);
    if (!quantities::exceeds(kept, 0))
        throw UserError(notPositive);
    return kept;
}

std::optional<QuantityPrefix> quantityPrefix(const QString& text)
{
    const qsizetype star = text.indexOf(QLatin1Char('*'));
    // A "*" at position 0 has no quantity before it, so it is treated like text with no star at
    // all.
    if (star <= 0)
        return std::nullopt;
    const std::optional<double> quantity = quantities::parse(text.left(star));
    if (!quantity)
        return std::nullopt;
    if (!std::isfinite(*quantity) || !quantities::exceeds(*quantity, 0))
        throw UserError(notPositive);
    return QuantityPrefix{*quantity, text.mid(star + 1).trimmed()};
}

} // namespace vildo
