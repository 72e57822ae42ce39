#pragma once
// Domain layer: the profit and cash flow of a period.

#include "core/money.h"

namespace vildo {

struct ProfitReport
{
    Money revenue{};   // sales minus returns
    Money cost{};      // cost of sales minus cost of returns
    Money writeOffs{}; // posted write-off documents
    Money expenses{};
    Money incoming{}; // positive cash movements
    Money outgoing{}; // negative cash movements, as a positive amount

    Money grossProfitMoney() const { return revenue - cost; }
    Money operatingProfitMoney() const { return revenue - cost - writeOffs - expenses; }
    Money cashFlowMoney() const { return incoming - outgoing; }
};

} // namespace vildo
