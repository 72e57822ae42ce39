#pragma once

#include "core/money.h"
#include "core/period.h"

#include <map>
#include <string>
#include <vector>

namespace vildo {

namespace db {
class Connection;
}

// The sale lines of a period summed per product and name on the line.
struct LineGroup
{
    qint64 productId = -1; // -1 when the product is gone
    std::string name{};
    double quantity = 0;    // as sold, returned quantities included
    double netQuantity = 0; // what the customers kept: returned quantities are off
    double revenue = 0;     // kopecks, as paid: discounts and returned quantities are off
    double profit = 0;
    // The same over the sales not marked returned, net of returned quantities.
    bool kept = false;
    double keptQuantity = 0;
    double keptRevenue = 0;
};

// Sales of one employee not marked returned.
struct EmployeeSales
{
    qint64 count = 0;
    qint64 revenueMinor = 0;
    qint64 profitMinor = 0;
};

// The sales of a period read once for the reports that need them: their totals, their sums per employee
// and, on request, their lines grouped per product. A year of a busy shop is a quarter of a million sales
// and three times as many lines, so each is walked once and summed in memory.
class PeriodSales
{
public:
    PeriodSales(db::Connection& db, const Period& period);

    qint64 count() const { return m_count; }
    Money revenue() const { return Money::fromMinor(m_revenueMinor); }
    Money cost() const { return Money::fromMinor(m_costMinor); }
    // By employee id; sales without an employee are left out.
    const std::map<qint64, EmployeeSales>& keptByEmployee() const { return m_keptByEmployee; }

    // The lines of these sales, in the order their groups first appear.
    std::vector<LineGroup> lineGroups(db::Connection& db) const;

private:
    enum State : quint8
    {
        outside = 0,
        returned = 1,
        kept = 2
    };

    qint64 m_count = 0;
    qint64 m_revenueMinor = 0;
    qint64 m_costMinor = 0;
    std::map<qint64, EmployeeSales> m_keptByEmployee;
    // Sale ids are handed out in order, so a period's ids are nearly one run: a state per id of the run, and
    // its lines are one range of the sale-line index. When they are scattered (the clock was set back for a
    // while) the run stays empty and the lines are found sale by sale.
    qint64 m_firstId = 0;
    std::vector<State> m_states;
    Period m_period;
};

} // namespace vildo
