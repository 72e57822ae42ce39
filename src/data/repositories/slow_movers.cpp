// Goods in stock that have not sold for sixty days, whatever the reports period.
#include "data/repositories/vildo_repository.h"

#include "core/period.h"
#include "data/db/casefold.h"
#include "data/repositories/period_sales.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace vildo {

QList<SlowMover> VildoRepository::slowMovers()
{
    const QDateTime now = m_clock->now();
    // What sold in the sixty days, from that run of sales alone: the cost follows the recent trade, not all
    // the sales ever made. A product counts as sold when its quantities there add up to something.
    const PeriodSales recent(_db(), Period(now.addSecs(-60LL * 24 * 3600), Period::unbounded().end()));
    std::unordered_map<qint64, double> sold;
    for (const LineGroup& group : recent.lineGroups(_db()))
        sold[group.productId] += group.quantity;

    struct Candidate
    {
        SlowMover mover;
        std::string name;
    };
    std::vector<Candidate> candidates;
    db::Statement products = _db().prepare(QStringLiteral(
        "SELECT id, name, unit, stock, avg_cost_minor FROM products WHERE archived = 0 AND stock > 0"));
    while (products.step()) {
        const qint64 id = products.columnInt64(0);
        if (const auto found = sold.find(id); found != sold.end() && found->second != 0)
            continue;
        const double stock = products.columnDouble(3);
        candidates.push_back({{id, products.columnText(1), stock, products.columnText(2),
                               Money::fromMinor(products.columnInt64(4)).multiply(stock), std::nullopt},
                              std::string(products.columnUtf8(1))});
    }
    // The last sale of each, through its own lines only.
    db::Statement lastSale = _db().prepare(QStringLiteral(
        "SELECT MAX(s.created_at) FROM sale_items si JOIN sales s ON s.id = si.sale_id WHERE si.product_id = ?"));
    for (Candidate& candidate : candidates) {
        lastSale.bind(1, candidate.mover.productId);
        if (lastSale.step())
            candidate.mover.lastSold = Period::parseSql(lastSale.value(0));
        lastSale.reset();
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        const int order = db::compareFolded(a.name, b.name);
        return order != 0 ? order < 0 : a.mover.productId < b.mover.productId;
    });
    QList<SlowMover> movers;
    movers.reserve(qsizetype(candidates.size()));
    for (Candidate& candidate : candidates)
        movers.append(std::move(candidate.mover));
    return movers;
}

} // namespace vildo
