// Reports of a period and the sales export. Reads only; the export writes its file and one audit row.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/formatters.h"
#include "core/local_times.h"
#include "core/period.h"
#include "data/db/casefold.h"
#include "data/db/records.h"
#include "data/repositories/period_sales.h"
#include "data/repositories/record_columns.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace vildo {

namespace {

using models::readMoney;
using models::readNumber;
using models::readText;

// The two period bounds, in the order of the "created_at >= ? AND created_at < ?" pairs below, so
// the end of the period is left out.
QVariantList bounds(const Period& period)
{
    return {period.sqlStart(), period.sqlEnd()};
}

// The bounds plus controlReportRowLimit, for queries that end in a third placeholder, "LIMIT ?".
QVariantList limited(const Period& period)
{
    return {period.sqlStart(), period.sqlEnd(), controlReportRowLimit};
}

// Up to ten names of the lines of sales not returned, by revenue; equal revenues by name. Quantities, like
// revenues, leave out what was brought back.
QList<TopProduct> topProductsOf(db::Connection& db, const std::vector<LineGroup>& groups)
{
    // The sums of one name, over the groups of every product sold under it.
    struct Sums
    {
        double quantity = 0;
        double revenue = 0;
        qint64 productId = -1; // the first product sold under the name
    };
    // The keys view the names inside groups, so the map is only good while groups lives, which it
    // does for this call.
    std::unordered_map<std::string_view, Sums> byName;
    byName.reserve(groups.size());
    for (const LineGroup& group : groups) {
        // A group is kept when at least one of its lines came from a sale not marked returned; the
        // others add nothing here.
        if (!group.kept)
            continue;
        // Groups of different products under one name land in the same entry, so a name sold as
        // two products ranks once.
        Sums& sums = byName[group.name];
        sums.quantity += group.keptQuantity;
        sums.revenue += group.keptRevenue;
        if (sums.productId < 0)
            sums.productId = group.productId;
    }
    std::vector<std::pair<std::string_view, Sums>> ranked(byName.begin(), byName.end());
    // At most ten entries; with no kept groups it equals begin and the list comes back empty.
    const auto last = ranked.begin() + std::min<qsizetype>(10, qsizetype(ranked.size()));
    // Revenue falling, then name in byte order of its UTF-8. For example, revenues 500, 500 and
    // 300 under "Б", "А" and "В" give "А", "Б", "В".
    std::partial_sort(ranked.begin(), last, ranked.end(), [](const auto& a, const auto& b) {
        return a.second.revenue != b.second.revenue ? a.second.revenue > b.second.revenue : a.first < b.first;
    });
    QList<TopProduct> top;
    // One unit query per ranked name, so at most ten.
    for (auto entry = ranked.begin(); entry != last; ++entry) {
        // Quantities are shown in the product's own unit: 114,5 kg of cheese are not 114,5 pieces.
        const QString unit =
            db.scalar(QStringLiteral("SELECT unit FROM products WHERE id = ?"), {entry->second.productId})
                .toString();
        // The revenue sums are fractional kopecks and are rounded half up: 12345.5 becomes 12346.
        // An empty unit is shown as "шт".
        top.append(TopProduct{QString::fromUtf8(entry->first.data(), qsizetype(entry->first.size())),
                              entry->second.quantity,
                              Money::fromMinor(roundToInt(entry->second.revenue, Rounding::halfUp)),
                              unit.isEmpty() ? QStringLiteral("шт") : unit});
    }
    return top;
}

} // namespace

// Reads the period's sales once, then builds the summary from that read.
ReportSummary VildoRepository::reportSummary(const QDateTime& from, const QDateTime& to)
{
    const Period period = Period::days(from, to);
    return _reportSummary(period, PeriodSales(_db(), period));
}

// Takes the sales already read, so controlReport shares one read between this summary and the
// employees. Revenue and cost here are over every sale of the period, returned ones included;
// returns are counted apart from sale_returns.
ReportSummary VildoRepository::_reportSummary(const Period& period, const PeriodSales& sales)
{
    ReportSummary summary;
    summary.salesCount = sales.count();
    summary.grossRevenue = sales.revenue();
    summary.grossCost = sales.cost();

    // An aggregate without GROUP BY yields exactly one row even when no return falls in the
    // period, so first() has a row; COALESCE makes the empty sums 0. The keys given to readMoney
    // drop the "_minor" the columns carry.
    const QVariantMap returns =
        _db()
            .select(
                QStringLiteral("SELECT COUNT(*) AS count, COALESCE(SUM(total_minor), 0) AS revenue_minor, "
                               "COALESCE(SUM(cost_total_minor), 0) AS cost_minor FROM sale_returns "
                               "WHERE created_at >= ? AND created_at < ?"),
                bounds(period))
            .first();
    summary.returnsRevenue = readMoney(returns, QStringLiteral("revenue"));
    summary.returnsCost = readMoney(returns, QStringLiteral("cost"));

    // Reads the lines of the sales a second time, in one range of ids when PeriodSales found them
    // in one run.
    summary.topProducts = topProductsOf(_db(), sales.lineGroups(_db()));

    // Counted over the whole catalogue, not the period.
    summary.productCount =
        _db()
            .scalar(QStringLiteral("SELECT COUNT(*) AS count FROM products WHERE archived = 0"))
            .toLongLong();
    // Only products with a minimum set (min_stock above 0); the shortest stock comes first.
    summary.lowStock = db::selectRecords<Product>(
        _db(),
        QStringLiteral("SELECT ") + columns::product +
            QStringLiteral(" FROM products WHERE archived = 0 AND min_stock > 0 AND stock <= min_stock "
                           "ORDER BY stock, name COLLATE CASEFOLD"));
    summary.stockValue = m_costingService.stockValue();
    return summary;
}

// Builds the whole summary and takes its revenue and cost through the summary's money helpers.
ProfitReport VildoRepository::profitReport(const QDateTime& from, const QDateTime& to)
{
    const Period period = Period::days(from, to);
    const ReportSummary summary = _reportSummary(period, PeriodSales(_db(), period));
    ProfitReport report;
    report.revenue = summary.revenueMoney();
    report.cost = summary.costMoney();
    // Only posted write-off documents of the period; drafts add nothing.
    report.writeOffs = Money::fromSql(_db().scalar(
        QStringLiteral("SELECT COALESCE(SUM(total_minor), 0) AS total FROM documents WHERE type = "
                       "'writeoff' AND status = 'posted' AND created_at >= ? AND created_at < ?"),
        bounds(period)));
    // Each category's total is added into one sum, so the order of the rows does not change the
    // result.
    for (const QVariantMap& row : _db().select(
             QStringLiteral("SELECT c.name, COALESCE(SUM(e.amount_minor), 0) AS total_minor FROM expenses e "
                            "JOIN expense_categories c ON c.id = e.category_id WHERE e.spent_at >= ? AND "
                            "e.spent_at < ? GROUP BY c.id, c.name ORDER BY total_minor DESC"),
             bounds(period)))
        report.expenses = report.expenses + readMoney(row, QStringLiteral("total"));
    // Positive amounts are money in and negative ones money out, the latter turned positive.
    // Movements of +500, −200 and +100 give incoming 600 and outgoing 200; a period without
    // movements gives 0 and 0.
    const QVariantMap cash =
        _db()
            .select(
                QStringLiteral(
                    "SELECT COALESCE(SUM(CASE WHEN amount_minor > 0 THEN amount_minor END), 0) AS "
                    "incoming_minor, "
                    "COALESCE(SUM(CASE WHEN amount_minor < 0 THEN -amount_minor END), 0) AS outgoing_minor "
                    "FROM cash_movements WHERE created_at >= ? AND created_at < ?"),
                bounds(period))
            .first();
    report.incoming = readMoney(cash, QStringLiteral("incoming"));
    report.outgoing = readMoney(cash, QStringLiteral("outgoing"));
    return report;
}

ControlReport VildoRepository::controlReport(const QDateTime& from, const QDateTime& to)
{
    const Period period = Period::days(from, to);
    const QDateTime now = m_clock->now();
    ControlReport report;
    report.from = from;
    report.to = to;
    // The inner query takes the newest documents up to the limit before the join, so the limit
    // counts documents, not document lines. A document without lines still shows, with 0 lines and
    // quantity 0; ABS makes negative line quantities add up as positive.
    report.documents = db::selectRecords<DocumentReportRow>(
        _db(),
        QStringLiteral(
            "SELECT d.id, d.type, d.created_at, d.note, d.total_minor, d.status, "
            "COALESCE(s.name, '') AS supplier, COUNT(di.id) AS lines, "
            "COALESCE(SUM(ABS(di.qty)), 0) AS quantity FROM (SELECT id, type, created_at, note, total_minor, "
            "status, supplier_id FROM documents WHERE created_at >= ? AND created_at < ? "
            "ORDER BY created_at DESC, id DESC LIMIT ?) d "
            "LEFT JOIN suppliers s ON s.id = d.supplier_id "
            "LEFT JOIN document_items di ON di.document_id = d.id "
            "GROUP BY d.id, d.type, d.created_at, d.note, d.total_minor, d.status, s.name "
            "ORDER BY d.created_at DESC, d.id DESC"),
        limited(period), [&](const QVariantMap& row) {
            return DocumentReportRow{models::readId(row),
                                     readText(row, QStringLiteral("type")),
                                     models::readDateTimeOrNow(row, QStringLiteral("created_at"), now),
                                     readText(row, QStringLiteral("supplier")),
                                     readText(row, QStringLiteral("note")),
                                     row.value(QStringLiteral("lines")).toLongLong(),
                                     readNumber(row.value(QStringLiteral("quantity"))),
                                     readMoney(row, QStringLiteral("total"))};
        });
    // The newest movements first, at most the limit; a movement without an employee shows an empty
    // name.
    report.cashMovements = db::selectRecords<CashMovementReportRow>(
        _db(),
        QStringLiteral(
            "SELECT cm.created_at, cm.type, cm.amount_minor, cm.note, COALESCE(e.name, '') AS employee "
            "FROM cash_movements cm "
            "LEFT JOIN employees e ON e.id = cm.employee_id WHERE cm.created_at >= ? AND cm.created_at < ? "
            "ORDER BY cm.created_at DESC, cm.id DESC LIMIT ?"),
        limited(period), [&](const QVariantMap& row) {
            return CashMovementReportRow{
                models::readDateTimeOrNow(row, QStringLiteral("created_at"), now),
                readText(row, QStringLiteral("type")), readMoney(row, QStringLiteral("amount")),
                readText(row, QStringLiteral("note")), readText(row, QStringLiteral("employee"))};
        });
    // The product's current name, else the name stored on the movement if not empty, else "Товар
    // удалён"; the unit falls back to "шт" when the product is gone.
    report.stockMovements = db::selectRecords<StockMovementReportRow>(
        _db(),
        QStringLiteral(
            "SELECT sm.created_at, sm.type, sm.qty, sm.reason, "
            "COALESCE(p.name, NULLIF(sm.product_name, ''), 'Товар удалён') AS product, "
            "COALESCE(p.unit, 'шт') AS unit "
            "FROM stock_movements sm LEFT JOIN products p ON p.id = sm.product_id "
            "WHERE sm.created_at >= ? AND sm.created_at < ? ORDER BY sm.created_at DESC, sm.id DESC LIMIT ?"),
        limited(period), [&](const QVariantMap& row) {
            return StockMovementReportRow{
                models::readDateTimeOrNow(row, QStringLiteral("created_at"), now),
                readText(row, QStringLiteral("product")), readText(row, QStringLiteral("type")),
                readNumber(row.value(QStringLiteral("qty"))), readText(row, QStringLiteral("reason")),
                readText(row, QStringLiteral("unit"))};
        });
    // Full counts, apart from the limited lists above, so the report carries how many rows there
    // are even where a list stops at the limit. ?1 and ?2 reuse the two bound values in all three
    // subqueries.
    const QVariantMap counts =
        _db()
            .select(QStringLiteral(
                        "SELECT (SELECT COUNT(*) FROM documents WHERE created_at >= ?1 AND created_at < ?2) "
                        "AS documents, (SELECT COUNT(*) FROM cash_movements WHERE created_at >= ?1 AND "
                        "created_at < ?2) AS cash, (SELECT COUNT(*) FROM stock_movements WHERE created_at "
                        ">= ?1 AND created_at < ?2) AS stock"),
                    bounds(period))
            .first();
    report.documentsCount = counts.value(QStringLiteral("documents")).toLongLong();
    report.cashMovementsCount = counts.value(QStringLiteral("cash")).toLongLong();
    report.stockMovementsCount = counts.value(QStringLiteral("stock")).toLongLong();
    // One read of the sales serves both the summary and the employees.
    const PeriodSales sales(_db(), period);
    report.summary = _reportSummary(period, sales);
    report.employees = _employeePerformance(sales);
    report.productsCount = report.summary.productCount;
    // The first products of the catalogue by name, up to the same limit as the other lists.
    report.products = _firstActiveProductsByName(controlReportRowLimit);
    return report;
}

QList<EmployeePerformance> VildoRepository::_employeePerformance(const PeriodSales& sales)
{
    // Employees by revenue, equal revenues by name; a sale whose employee is gone is left out.
    QList<EmployeePerformance> employees;
    // Every employee is read and looked up in the sums, so one with no kept sale in the period is
    // left out too.
    db::Statement statement = _db().prepare(QStringLiteral("SELECT id, name FROM employees"));
    while (statement.step()) {
        const auto found = sales.keptByEmployee().find(statement.columnInt64(0));
        if (found == sales.keptByEmployee().end())
            continue;
        const EmployeeSales& sums = found->second;
        employees.append({statement.columnText(1), sums.count, Money::fromMinor(sums.revenueMinor),
                          Money::fromMinor(sums.profitMinor)});
    }
    // Stable, so equal revenues and equal folded names keep the order the employees were read in.
    std::stable_sort(employees.begin(), employees.end(),
                     [](const EmployeePerformance& a, const EmployeePerformance& b) {
                         if (a.revenueMoney != b.revenueMoney)
                             return b.revenueMoney < a.revenueMoney;
                         // Folded again at each comparison.
                         return a.name.toCaseFolded() < b.name.toCaseFolded();
                     });
    return employees;
}

QList<Product> VildoRepository::_firstActiveProductsByName(int limit)
{
    // Names are folded once each here, straight in UTF-8 for the Russian and Latin ones, into one buffer;
    // sorting the whole catalogue in the engine folds both names at every comparison. Equal folded names
    // keep the order by id, as the catalogue's list does. The "+" keeps the engine on the table itself:
    // every row is read anyway, and in the order of ids.
    struct Entry
    {
        qint64 id;
        qsizetype offset;
        qsizetype length;
        bool folded; // false: the name as stored, for names that fold only through QString
    };
    std::vector<Entry> entries;
    // All names back to back; entries keep offsets and not pointers, because the buffer moves as
    // it grows.
    QByteArray texts;
    QByteArray folded;
    db::Statement statement =
        _db().prepare(QStringLiteral("SELECT id, name FROM products WHERE +archived = 0"));
    while (statement.step()) {
        // Only good until the next step, so the name is copied into texts before the loop goes on.
        const std::string_view name = statement.columnUtf8(1);
        // When it returns true, folded holds the folded name; otherwise the name is kept as stored
        // and folded at comparison time.
        const bool fast = db::foldCyrillicAndAscii(reinterpret_cast<const unsigned char*>(name.data()),
                                                   int(name.size()), folded);
        entries.push_back({statement.columnInt64(0), texts.size(), qsizetype(name.size()), fast});
        if (fast)
            texts.append(folded);
        else
            texts.append(name.data(), qsizetype(name.size()));
    }
    const auto text = [&texts](const Entry& entry) {
        return std::string_view(texts.constData() + entry.offset, size_t(entry.length));
    };
    // A limit above the number of products takes them all.
    const auto first = entries.begin() + qMin<qint64>(limit, qint64(entries.size()));
    std::partial_sort(entries.begin(), first, entries.end(), [&text](const Entry& a, const Entry& b) {
        // Two names folded here compare as plain bytes; if either is not, compareFolded folds both
        // through the slow path. Equal names fall back to the id.
        const int order = a.folded && b.folded ? text(a).compare(text(b)) : db::compareFolded(text(a), text(b));
        return order != 0 ? order < 0 : a.id < b.id;
    });
    QList<qint64> ids;
    for (auto entry = entries.begin(); entry != first; ++entry)
        ids.append(entry->id);
    // The returned list is in the order of productsByIds's own ORDER BY, name by CASEFOLD then id;
    // an id archived in between drops out.
    return productsByIds(ids);
}

QList<AbcRow> VildoRepository::abcAnalysis(const QDateTime& from, const QDateTime& to)
{
    // Every sale of the period counts here, returned or not, each for what its customer kept. Equal revenues
    // keep the order by product.
    std::vector<LineGroup> groups = PeriodSales(_db(), Period::days(from, to)).lineGroups(_db());
    // First a fixed order by product, then by name, so the stable sort below breaks equal revenues
    // by it: two groups of revenue 100, of products 3 and 7, come out 3 then 7.
    std::sort(groups.begin(), groups.end(), [](const LineGroup& a, const LineGroup& b) {
        return a.productId != b.productId ? a.productId < b.productId : a.name < b.name;
    });
    std::stable_sort(groups.begin(), groups.end(),
                     [](const LineGroup& a, const LineGroup& b) { return a.revenue > b.revenue; });
    QList<AbcInput> rows;
    rows.reserve(qsizetype(groups.size()));
    // Quantity and revenue are net of what was brought back, over all sales, returned or not.
    for (const LineGroup& group : groups)
        rows.append({QString::fromStdString(group.name), group.netQuantity, group.revenue, group.profit});
    return abcClassify(rows);
}

QString VildoRepository::exportSalesCsv(const QDateTime& from, const QDateTime& to)
{
    // The file carries cost and profit.
    _requirePermission(Permission::viewCosts);
    const Period period = Period::days(from, to);
    const QDateTime now = m_clock->now();
    const QDateTime nowUtc = now.toUTC();
    // Starts with a byte order mark so spreadsheet programs read the UTF-8 text; fields are split
    // by ";".
    QString text = QChar(0xFEFF) + QStringLiteral("Номер;Дата;Сумма;Себестоимость;Прибыль;Оплата;Возврат\n");
    int count = 0;
    LocalTimes localTimes;
    db::Statement statement = _db().prepare(
        QStringLiteral("SELECT id, created_at, total_minor, cost_total_minor, payment_method, "
                       "returned_at, credit_minor, cash_minor, cashless_minor FROM sales "
                       "WHERE created_at >= ? AND created_at < ? ORDER BY id"));
    statement.bindAll(bounds(period));
    const QString cash = QStringLiteral(";Наличные");
    const QString card = QStringLiteral(";Карта");
    const QString returnedMark = QStringLiteral(";Да\n");
    while (statement.step()) {
        const Money total = Money::fromMinor(statement.columnInt64(2));
        const Money cost = Money::fromMinor(statement.columnInt64(3));
        // A sale counts as returned when returned_at holds a non-empty value.
        const bool returned = !statement.isNull(5) && !statement.columnUtf8(5).empty();
        text += QLatin1StringView(statement.columnUtf8(0));
        text += QLatin1StringView(";\"");
        // created_at is parsed as UTC and written as local wall-clock time; an unreadable stamp is
        // written as the time of the export.
        appendIsoStamp(text, localTimes.wallClock(Period::parseSqlUtc(statement.value(1)).value_or(nowUtc)));
        text += QLatin1StringView("\";");
        text += total.format();
        text += QLatin1Char(';');
        text += cost.format();
        text += QLatin1Char(';');
        text += (total - cost).format();
        const Money credit = Money::fromMinor(statement.columnInt64(6));
        // Nothing owed: "cash" shows as cash, any other method as card.
        if (credit == Money::zero()) {
            text += statement.columnUtf8(4) == "cash" ? cash : card;
        } else if (credit == total) {
            text += QStringLiteral(";В долг");
        } else {
            // Part owed: each part with its amount, "Наличные 650,00 + В долг 300,00".
            QStringList parts;
            const Money paidCash = Money::fromMinor(statement.columnInt64(7));
            const Money paidCard = Money::fromMinor(statement.columnInt64(8));
            if (paidCash > Money::zero())
                parts << QStringLiteral("Наличные ") + paidCash.format();
            if (paidCard > Money::zero())
                parts << QStringLiteral("Карта ") + paidCard.format();
            parts << QStringLiteral("В долг ") + credit.format();
            text += QLatin1Char(';') + parts.join(QStringLiteral(" + "));
        }
        // The last field is "Да" for a returned sale and empty otherwise.
        text += returned ? returnedMark : QStringLiteral(";\n");
        ++count;
    }
    // Named by the day of the export, so a second export on the same day replaces the first file.
    const QString path = _writeExport(
        QStringLiteral("sales-") + now.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv"),
        text);
    // The audit row is written after the file, with the file's path and the number of sales
    // written.
    m_databaseService.transaction([&] {
        m_auditService.record(
            AuditAction::dataExported, QStringLiteral("sales"),
            {.newValue = path, .reason = QString::number(count) + QStringLiteral(" чеков")});
    });
    return path;
}

QString VildoRepository::_writeExport(const QString& fileName, const QString& text)
{
    // An "exports" folder under the data folder, made if it is missing; failing that, the user
    // gets an error naming the folder.
    const QDir folder(QDir(m_databaseService.dataFolder()).filePath(QStringLiteral("exports")));
    if (!folder.mkpath(QStringLiteral(".")))
        throw UserError(QStringLiteral("Не удалось создать папку «") + folder.absolutePath() +
                        QStringLiteral("»"));
    const QString path = folder.absoluteFilePath(fileName);
    // Written aside and swapped in, so a failure never leaves half a file in place of the old one.
    QSaveFile file(path);
    // A failed open, a failed write or a failed commit all end in one error with the file's
    // reason; the old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw UserError(QStringLiteral("Не удалось записать файл «") + path + QStringLiteral("»: ") +
                        file.errorString());
    return path;
}

} // namespace vildo
