// Reports of a period and the sales export. Reads only; the export writes its file and one audit row.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/period.h"
#include "data/db/records.h"

#include <QDir>
#include <QSaveFile>

namespace vildo {

namespace {

using models::readMoney;
using models::readNumber;
using models::readText;

// Sums of REAL products (quantity × price) come back as floating kopecks.
Money roundedMinor(const QVariant& value)
{
    return Money::fromMinor(roundToInt(readNumber(value), Rounding::halfUp));
}

QVariantList bounds(const Period& period)
{
    return {period.sqlStart(), period.sqlEnd()};
}

} // namespace

ReportSummary VildoRepository::reportSummary(const QDateTime& from, const QDateTime& to)
{
    return _reportSummary(Period::days(from, to));
}

ReportSummary VildoRepository::_reportSummary(const Period& period)
{
    ReportSummary summary;
    const QVariantMap sales =
        _db()
            .select(
                QStringLiteral("SELECT COUNT(*) AS count, COALESCE(SUM(total_minor), 0) AS revenue_minor, "
                               "COALESCE(SUM(cost_total_minor), 0) AS cost_minor FROM sales "
                               "WHERE created_at >= ? AND created_at < ?"),
                bounds(period))
            .first();
    summary.salesCount = sales.value(QStringLiteral("count")).toLongLong();
    summary.grossRevenue = readMoney(sales, QStringLiteral("revenue"));
    summary.grossCost = readMoney(sales, QStringLiteral("cost"));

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

    summary.topProducts = db::selectRecords<TopProduct>(
        _db(),
        QStringLiteral(
            "SELECT si.name, SUM(si.qty) AS qty, SUM(si.qty * si.price_minor) AS revenue FROM sale_items si "
            "JOIN sales s ON s.id = si.sale_id WHERE s.returned_at IS NULL AND s.created_at >= ? AND "
            "s.created_at < ? GROUP BY si.name ORDER BY revenue DESC LIMIT 10"),
        bounds(period), [](const QVariantMap& row) {
            return TopProduct{readText(row, QStringLiteral("name")),
                              readNumber(row.value(QStringLiteral("qty"))),
                              roundedMinor(row.value(QStringLiteral("revenue")))};
        });

    summary.productCount =
        _db()
            .scalar(QStringLiteral("SELECT COUNT(*) AS count FROM products WHERE archived = 0"))
            .toLongLong();
    summary.lowStock = db::selectRecords<Product>(
        _db(),
        QStringLiteral("SELECT * FROM products WHERE archived = 0 AND min_stock > 0 AND stock <= min_stock "
                       "ORDER BY stock, name COLLATE CASEFOLD"));
    summary.stockValue = m_costingService.stockValue();
    return summary;
}

ProfitReport VildoRepository::profitReport(const QDateTime& from, const QDateTime& to)
{
    const Period period = Period::days(from, to);
    const ReportSummary summary = _reportSummary(period);
    ProfitReport report;
    report.revenue = summary.revenueMoney();
    report.cost = summary.costMoney();
    report.writeOffs = Money::fromSql(_db().scalar(
        QStringLiteral("SELECT COALESCE(SUM(total_minor), 0) AS total FROM documents WHERE type = "
                       "'writeoff' AND status = 'posted' AND created_at >= ? AND created_at < ?"),
        bounds(period)));
    for (const QVariantMap& row : _db().select(
             QStringLiteral("SELECT c.name, COALESCE(SUM(e.amount_minor), 0) AS total_minor FROM expenses e "
                            "JOIN expense_categories c ON c.id = e.category_id WHERE e.spent_at >= ? AND "
                            "e.spent_at < ? GROUP BY c.id, c.name ORDER BY total_minor DESC"),
             bounds(period)))
        report.expenses = report.expenses + readMoney(row, QStringLiteral("total"));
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
    report.documents = db::selectRecords<DocumentReportRow>(
        _db(),
        QStringLiteral("SELECT d.id, d.type, d.created_at, d.note, d.total_minor, d.status, "
                       "COALESCE(s.name, '') AS supplier, COUNT(di.id) AS lines, "
                       "COALESCE(SUM(ABS(di.qty)), 0) AS quantity FROM documents d "
                       "LEFT JOIN suppliers s ON s.id = d.supplier_id "
                       "LEFT JOIN document_items di ON di.document_id = d.id "
                       "WHERE d.created_at >= ? AND d.created_at < ? GROUP BY d.id "
                       "ORDER BY d.created_at DESC, d.id DESC"),
        bounds(period), [&](const QVariantMap& row) {
            return DocumentReportRow{models::readId(row),
                                     readText(row, QStringLiteral("type")),
                                     models::readDateTimeOrNow(row, QStringLiteral("created_at"), now),
                                     readText(row, QStringLiteral("supplier")),
                                     readText(row, QStringLiteral("note")),
                                     row.value(QStringLiteral("lines")).toLongLong(),
                                     readNumber(row.value(QStringLiteral("quantity"))),
                                     readMoney(row, QStringLiteral("total"))};
        });
    report.employees = db::selectRecords<EmployeePerformance>(
        _db(),
        QStringLiteral(
            "SELECT e.name, COUNT(s.id) AS sales_count, COALESCE(SUM(s.total_minor), 0) AS revenue_minor, "
            "COALESCE(SUM(s.total_minor - s.cost_total_minor), 0) AS profit_minor FROM employees e "
            "JOIN sales s ON s.employee_id = e.id WHERE s.returned_at IS NULL AND s.created_at >= ? AND "
            "s.created_at < ? GROUP BY e.id, e.name ORDER BY revenue_minor DESC, e.name COLLATE CASEFOLD"),
        bounds(period), [](const QVariantMap& row) {
            return EmployeePerformance{
                readText(row, QStringLiteral("name")), row.value(QStringLiteral("sales_count")).toLongLong(),
                readMoney(row, QStringLiteral("revenue")), readMoney(row, QStringLiteral("profit"))};
        });
    report.cashMovements = db::selectRecords<CashMovementReportRow>(
        _db(),
        QStringLiteral(
            "SELECT cm.*, COALESCE(e.name, '') AS employee FROM cash_movements cm "
            "LEFT JOIN employees e ON e.id = cm.employee_id WHERE cm.created_at >= ? AND cm.created_at < ? "
            "ORDER BY cm.created_at DESC, cm.id DESC"),
        bounds(period), [&](const QVariantMap& row) {
            return CashMovementReportRow{
                models::readDateTimeOrNow(row, QStringLiteral("created_at"), now),
                readText(row, QStringLiteral("type")), readMoney(row, QStringLiteral("amount")),
                readText(row, QStringLiteral("note")), readText(row, QStringLiteral("employee"))};
        });
    report.stockMovements = db::selectRecords<StockMovementReportRow>(
        _db(),
        QStringLiteral(
            "SELECT sm.*, COALESCE(p.name, NULLIF(sm.product_name, ''), 'Товар удалён') AS product "
            "FROM stock_movements sm LEFT JOIN products p ON p.id = sm.product_id "
            "WHERE sm.created_at >= ? AND sm.created_at < ? ORDER BY sm.created_at DESC, sm.id DESC"),
        bounds(period), [&](const QVariantMap& row) {
            return StockMovementReportRow{
                models::readDateTimeOrNow(row, QStringLiteral("created_at"), now),
                readText(row, QStringLiteral("product")), readText(row, QStringLiteral("type")),
                readNumber(row.value(QStringLiteral("qty"))), readText(row, QStringLiteral("reason"))};
        });
    report.summary = _reportSummary(period);
    report.products = listProducts();
    return report;
}

QList<AbcRow> VildoRepository::abcAnalysis(const QDateTime& from, const QDateTime& to)
{
    const Period period = Period::days(from, to);
    // Every sale of the period counts here, returned or not.
    const QList<AbcInput> rows = db::selectRecords<AbcInput>(
        _db(),
        QStringLiteral(
            "SELECT si.product_id, si.name, SUM(si.qty) AS quantity, SUM(si.qty * si.price_minor) AS "
            "revenue, SUM(si.qty * (si.price_minor - si.cost_minor)) AS profit FROM sale_items si "
            "JOIN sales s ON s.id = si.sale_id WHERE s.created_at >= ? AND s.created_at < ? "
            "GROUP BY si.product_id, si.name ORDER BY revenue DESC"),
        bounds(period), [](const QVariantMap& row) {
            return AbcInput{readText(row, QStringLiteral("name")),
                            readNumber(row.value(QStringLiteral("quantity"))),
                            readNumber(row.value(QStringLiteral("revenue"))),
                            readNumber(row.value(QStringLiteral("profit")))};
        });
    return abcClassify(rows);
}

QList<SlowMover> VildoRepository::slowMovers()
{
    const QString threshold = Period::formatForSql(m_clock->now().addSecs(-60LL * 24 * 3600));
    // Per product through the sale-line index, so the cost follows the products on hand, not the sales ever
    // made.
    QList<SlowMover> movers;
    for (const QVariantMap& row :
         _db().select(QStringLiteral(
                          "SELECT p.id, p.name, p.unit, p.stock, p.avg_cost_minor, "
                          "COALESCE((SELECT SUM(si.qty) FROM sale_items si JOIN sales s ON s.id = si.sale_id "
                          "WHERE si.product_id = p.id AND s.created_at >= ?), 0) AS sold, "
                          "(SELECT MAX(s.created_at) FROM sale_items si JOIN sales s ON s.id = si.sale_id "
                          "WHERE si.product_id = p.id) AS last_sold "
                          "FROM products p WHERE p.archived = 0 AND p.stock > 0 ORDER BY sold, p.name "
                          "COLLATE CASEFOLD"),
                      {threshold})) {
        if (readNumber(row.value(QStringLiteral("sold"))) != 0)
            continue;
        const double stock = readNumber(row.value(QStringLiteral("stock")));
        movers.append({models::readId(row), readText(row, QStringLiteral("name")), stock,
                       readText(row, QStringLiteral("unit")),
                       readMoney(row, QStringLiteral("avg_cost")).multiply(stock),
                       models::readDateTime(row, QStringLiteral("last_sold"))});
    }
    return movers;
}

QString VildoRepository::exportSalesCsv(const QDateTime& from, const QDateTime& to)
{
    // The file carries cost and profit.
    _requirePermission(QStringLiteral("view_costs"));
    const Period period = Period::days(from, to);
    const QDateTime now = m_clock->now();
    const QChar lf = QLatin1Char('\n');
    QString text =
        QChar(0xFEFF) + QStringLiteral("Номер;Дата;Сумма;Себестоимость;Прибыль;Оплата;Возврат") + lf;
    int count = 0;
    for (const QVariantMap& row : _db().select(
             QStringLiteral("SELECT id, created_at, total_minor, cost_total_minor, payment_method, "
                            "returned_at FROM sales WHERE created_at >= ? AND created_at < ? ORDER BY id"),
             bounds(period))) {
        const Money total = readMoney(row, QStringLiteral("total"));
        const Money cost = readMoney(row, QStringLiteral("cost_total"));
        QString at = models::readDateTimeOrNow(row, QStringLiteral("created_at"), now)
                         .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        at.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        const bool returned = !readText(row, QStringLiteral("returned_at")).isEmpty();
        const QStringList fields = {
            readText(row, QStringLiteral("id")),
            QLatin1Char('"') + at + QLatin1Char('"'),
            total.format(),
            cost.format(),
            (total - cost).format(),
            readText(row, QStringLiteral("payment_method")) == QLatin1String("cash")
                ? QStringLiteral("Наличные")
                : QStringLiteral("Карта"),
            returned ? QStringLiteral("Да") : QString(),
        };
        text += fields.join(QLatin1Char(';')) + lf;
        ++count;
    }
    const QString path = _writeExport(
        QStringLiteral("sales-") + now.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv"),
        text);
    m_databaseService.transaction([&] {
        m_auditService.record(
            AuditAction::dataExported, QStringLiteral("sales"),
            {.newValue = path, .reason = QString::number(count) + QStringLiteral(" чеков")});
    });
    return path;
}

QString VildoRepository::_writeExport(const QString& fileName, const QString& text)
{
    const QDir folder(QDir(m_databaseService.dataFolder()).filePath(QStringLiteral("exports")));
    if (!folder.mkpath(QStringLiteral(".")))
        throw UserError(QStringLiteral("Не удалось создать папку «") + folder.absolutePath() +
                        QStringLiteral("»"));
    const QString path = folder.absoluteFilePath(fileName);
    // Written aside and swapped in, so a failure never leaves half a file in place of the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw UserError(QStringLiteral("Не удалось записать файл «") + path + QStringLiteral("»: ") +
                        file.errorString());
    return path;
}

} // namespace vildo
