#pragma once
// Domain layer: the small reads behind the dashboard's chart and the sales history's return.

#include "core/money.h"

#include <QDate>

#include <cstdlib>

namespace vildo {

// The sales made on one local day: every sale of it, returned later or not.
struct DailySales
{
    QDate day{};
    qint64 salesCount = 0;
    Money revenueMoney{};
    // Halves away from zero; zero without sales.
    Money avgCheckMoney() const
    {
        if (salesCount <= 0)
            return Money();
        const qint64 total = revenueMoney.minor();
        const qint64 magnitude = (std::abs(total) * 2 + salesCount) / (2 * salesCount);
        return Money::fromMinor(total < 0 ? -magnitude : magnitude);
    }
};

} // namespace vildo
