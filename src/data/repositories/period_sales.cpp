#include "data/repositories/period_sales.h"

#include "data/db/sqlite.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vildo {

namespace {

// A period's sale ids are read as one range while it spans at most four ids per sale plus this many.
constexpr qint64 runSlack = 65536;

// Sums sale lines into their groups. A year is most of a million lines over tens of thousands of groups, and
// the cost is in reaching each line's group in memory. So each group is one record of an arena with its
// name right after its sums, groups are chained per product with the first one found by the product's id
// (ids are dense, so a plain array), and lines are taken a batch at a time: the memory of a whole batch is
// asked for before the first of them is summed.
class LineGrouping
{
public:
    // Copies the line out of the statement.
    void add(const db::Statement& line, int column, bool isKept)
    {
        Line& pending = m_batch[m_pending];
        pending.productId = line.isNull(column) ? -1 : line.columnInt64(column);
        pending.name.assign(line.columnUtf8(column + 1));
        pending.quantity = line.columnDouble(column + 2);
        pending.price = line.columnInt64(column + 3);
        pending.cost = line.columnInt64(column + 4);
        pending.returnedQuantity = line.columnDouble(column + 5);
        pending.discount = line.columnInt64(column + 6);
        // A price barcode fixed the line's amount; otherwise it is price times quantity.
        pending.gross = line.isNull(column + 7) ? pending.quantity * double(pending.price)
                                                : double(line.columnInt64(column + 7));
        pending.kept = isKept;
        __builtin_prefetch(&firstOf(pending.productId));
        if (++m_pending == batchSize)
            flush();
    }

    // In the order the groups first appeared.
    std::vector<LineGroup> take()
    {
        flush();
        std::vector<LineGroup> groups;
        groups.reserve(m_records.size());
        for (const qint64 at : m_records) {
            const Record& record = recordAt(at);
            groups.push_back({record.productId, std::string(nameOf(at)), record.quantity, record.netQuantity,
                              record.revenue, record.profit, record.kept, record.keptQuantity,
                              record.keptRevenue});
        }
        return groups;
    }

private:
    struct Line
    {
        qint64 productId = -1;
        std::string name;
        double quantity = 0;
        qint64 price = 0;
        qint64 cost = 0;
        double returnedQuantity = 0;
        qint64 discount = 0;
        double gross = 0;
        bool kept = false;
        qint64* first = nullptr; // set when the batch is summed: the array may grow while it fills
    };
    struct Record
    {
        double quantity = 0;
        double netQuantity = 0;
        double revenue = 0;
        double profit = 0;
        double keptQuantity = 0;
        double keptRevenue = 0;
        qint64 next = -1; // the next group of the same product
        qint64 productId = -1;
        quint32 nameLength = 0;
        bool kept = false;
    };
    static constexpr qint64 none = -1;
    static constexpr qint64 denseLimit = qint64(1) << 22;
    static constexpr int batchSize = 32;

    qint64& firstOf(qint64 productId)
    {
        if (productId >= 0 && productId < denseLimit) {
            if (size_t(productId) >= m_firstOfProduct.size())
                m_firstOfProduct.resize(size_t(productId) + 1024, none);
            return m_firstOfProduct[size_t(productId)];
        }
        return m_firstOfFarProduct.try_emplace(productId, none).first->second;
    }

    void flush()
    {
        for (int i = 0; i < m_pending; ++i) {
            m_batch[i].first = &firstOf(m_batch[i].productId);
            if (const qint64 at = *m_batch[i].first; at != none) {
                __builtin_prefetch(m_arena.data() + at);
                __builtin_prefetch(m_arena.data() + at + 64);
            }
        }
        for (int i = 0; i < m_pending; ++i)
            sum(m_batch[i]);
        m_pending = 0;
    }

    void sum(const Line& line)
    {
        qint64 found = *line.first;
        while (found != none && nameOf(found) != line.name)
            found = recordAt(found).next;
        if (found == none) {
            found = newRecord(line.productId, line.name, *line.first);
            *line.first = found;
        }
        Record& record = recordAt(found);
        // What the customer paid and kept: the line's discount (its own and its share of the receipt's)
        // off, and the share of the quantity brought back.
        const double keptQuantity = line.quantity - line.returnedQuantity;
        const double revenue =
            line.quantity != 0
                ? (line.gross - double(line.discount)) * keptQuantity / line.quantity
                : 0.0;
        record.quantity += line.quantity;
        record.netQuantity += keptQuantity;
        record.revenue += revenue;
        record.profit += revenue - keptQuantity * double(line.cost);
        if (line.kept) {
            record.kept = true;
            record.keptQuantity += keptQuantity;
            record.keptRevenue += revenue;
        }
    }

    Record& recordAt(qint64 at) { return *reinterpret_cast<Record*>(m_arena.data() + at); }
    const Record& recordAt(qint64 at) const { return *reinterpret_cast<const Record*>(m_arena.data() + at); }
    std::string_view nameOf(qint64 at) const
    {
        return {reinterpret_cast<const char*>(m_arena.data() + at + qint64(sizeof(Record))),
                recordAt(at).nameLength};
    }

    qint64 newRecord(qint64 productId, std::string_view name, qint64 next)
    {
        const qint64 at = qint64(m_arena.size());
        const size_t size =
            (sizeof(Record) + name.size() + alignof(Record) - 1) / alignof(Record) * alignof(Record);
        m_arena.resize(m_arena.size() + size);
        Record* record = new (m_arena.data() + at) Record;
        record->productId = productId;
        record->next = next;
        record->nameLength = quint32(name.size());
        std::memcpy(m_arena.data() + at + qint64(sizeof(Record)), name.data(), name.size());
        m_records.push_back(at);
        return at;
    }

    Line m_batch[batchSize];
    int m_pending = 0;
    // Records, each followed by its name; the allocator's alignment is enough for a Record.
    std::vector<std::byte> m_arena;
    std::vector<qint64> m_records;
    std::vector<qint64> m_firstOfProduct;
    std::unordered_map<qint64, qint64> m_firstOfFarProduct;
};

// The line columns LineGrouping reads, from `column` on.
const QString lineColumns =
    QStringLiteral("si.product_id, si.name, si.qty, si.price_minor, si.cost_minor, si.returned_qty, "
                   "si.discount_minor, si.amount_minor");

} // namespace

PeriodSales::PeriodSales(db::Connection& db, const Period& period) : m_period(period)
{
    db::Statement statement = db.prepare(QStringLiteral(
        "SELECT id, employee_id, total_minor, cost_total_minor, returned_at IS NULL FROM sales "
        "WHERE created_at >= ? AND created_at < ?"));
    statement.bindAll({period.sqlStart(), period.sqlEnd()});
    std::vector<std::pair<qint64, State>> states;
    while (statement.step()) {
        const qint64 total = statement.columnInt64(2);
        const qint64 cost = statement.columnInt64(3);
        ++m_count;
        m_revenueMinor += total;
        m_costMinor += cost;
        const bool isKept = statement.columnInt64(4) != 0;
        if (isKept && !statement.isNull(1)) {
            EmployeeSales& employee = m_keptByEmployee[statement.columnInt64(1)];
            ++employee.count;
            employee.revenueMinor += total;
            employee.profitMinor += total - cost;
        }
        states.emplace_back(statement.columnInt64(0), isKept ? kept : returned);
    }
    if (states.empty())
        return;
    // In the order of their times, which is the order of their ids unless the clock was set back.
    if (!std::is_sorted(states.begin(), states.end()))
        std::sort(states.begin(), states.end());
    const qint64 first = states.front().first;
    const qint64 last = states.back().first;
    if (last - first > 4 * qint64(states.size()) + runSlack)
        return;
    m_firstId = first;
    m_states.assign(size_t(last - first + 1), outside);
    for (const auto& [id, state] : states)
        m_states[size_t(id - first)] = state;
}

std::vector<LineGroup> PeriodSales::lineGroups(db::Connection& db) const
{
    LineGrouping grouping;
    if (!m_states.empty()) {
        db::Statement lines = db.prepare(QStringLiteral("SELECT si.sale_id, ") + lineColumns +
                                         QStringLiteral(" FROM sale_items si WHERE si.sale_id BETWEEN ? AND ?"));
        lines.bind(1, m_firstId).bind(2, m_firstId + qint64(m_states.size()) - 1);
        while (lines.step()) {
            const State state = m_states[size_t(lines.columnInt64(0) - m_firstId)];
            if (state != outside)
                grouping.add(lines, 1, state == kept);
        }
    } else if (m_count > 0) {
        db::Statement lines = db.prepare(
            QStringLiteral("SELECT s.returned_at IS NULL, ") + lineColumns +
            QStringLiteral(" FROM sales s CROSS JOIN sale_items si ON si.sale_id = s.id "
                           "WHERE s.created_at >= ? AND s.created_at < ?"));
        lines.bindAll({m_period.sqlStart(), m_period.sqlEnd()});
        while (lines.step())
            grouping.add(lines, 1, lines.columnInt64(0) != 0);
    }
    return grouping.take();
}

} // namespace vildo
