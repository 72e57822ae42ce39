#pragma once

#include "core/money.h"

#include <optional>

namespace vildo {

// What a shift took and what the drawer should hold. The drawer is shared: expectedCash is what it
// holds at the moment (or held at closing), and otherMovements is the part of it that other
// people moved during the shift (an administrator paying a supplier, a second open shift).
struct ShiftReport
{
    Money openingCash;
    Money cashSales;
    Money cardTotal;
    Money refunds;
    Money deposits;
    Money collections;
    Money otherMovements;
    Money expectedCash;
    std::optional<Money> countedCash;

    Money differenceMoney() const { return countedCash ? *countedCash - expectedCash : Money(); }
};

} // namespace vildo
