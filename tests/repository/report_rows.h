/*
 * Lets report tests build their data row by row with plain SQL, through a connection looked up
 * again on every call. Most helpers return the new row's id so that later rows can point to it: a
 * sale, then its lines and returns; a supplier, then its documents, payments and batches; a batch,
 * then its consumption. Every time is stored through Period::formatForSql, and every amount is an
 * integer count of minor units.
 */
#pragma once

#include "core/period.h"
#include "data/db/sqlite.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace vildo::test {

// Rows of sales, returns, receipts and batches written straight into the tables in the shape the sales and
// documents operations leave them, so the reports can be tested on their own.
struct ReportRows
{
    // Asked at every use: the fixture opens the database after the rows helper is built.
    std::function<db::Connection&()> db;

    // Formats times with Period::formatForSql, the same formatting the period code uses for SQL.
    static QString stamp(const QDateTime& at) { return Period::formatForSql(at); }

    // Writes the same cost to both avg_cost_minor and cost_minor, and stores archived as 0 or 1.
    qint64 product(const QString& name, double stock = 0, qint64 avgCostMinor = 0, double minStock = 0,
                   bool archived = false)
    {
        db().run(QStringLiteral(
                     "INSERT INTO products (name, stock, avg_cost_minor, cost_minor, min_stock, archived) "
                     "VALUES (?, ?, ?, ?, ?, ?)"),
                 {name, stock, avgCostMinor, avgCostMinor, minStock, archived ? 1 : 0});
        return db().lastInsertId();
    }

    // The sale is paid exactly its total. The whole amount goes into cash_minor when the method is
    // cash and into cashless_minor for any other method. A returned sale gets returned_at equal to
    // its own time, and an employeeId of nullopt writes NULL.
    qint64 sale(const QDateTime& at, qint64 totalMinor, qint64 costMinor = 0,
                const QString& method = QStringLiteral("cash"), std::optional<qint64> employeeId = 1,
                bool returned = false)
    {
        db().run(
            QStringLiteral("INSERT INTO sales (total_minor, cost_total_minor, payment_method, paid_minor, "
                           "employee_id, created_at, returned_at, cash_minor, cashless_minor) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {totalMinor, costMinor, method, totalMinor, employeeId ? QVariant(*employeeId) : QVariant(),
             stamp(at), returned ? QVariant(stamp(at)) : QVariant(),
             method == QLatin1String("cash") ? totalMinor : 0,
             method == QLatin1String("cash") ? 0 : totalMinor});
        return db().lastInsertId();
    }

    // Without a productId, the line's product_id is NULL and only the name identifies the goods.
    void line(qint64 saleId, std::optional<qint64> productId, const QString& name, double qty,
              qint64 priceMinor, qint64 costMinor = 0)
    {
        db().run(
            QStringLiteral("INSERT INTO sale_items (sale_id, product_id, name, qty, price_minor, cost_minor) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {saleId, productId ? QVariant(*productId) : QVariant(), name, qty, priceMinor, costMinor});
    }

    // A number left out is stored as an empty string, not NULL.
    qint64 saleReturn(qint64 saleId, const QDateTime& at, qint64 totalMinor, qint64 costMinor = 0,
                      const QString& number = {})
    {
        db().run(QStringLiteral(
                     "INSERT INTO sale_returns (sale_id, number, total_minor, cost_total_minor, created_at) "
                     "VALUES (?, ?, ?, ?, ?)"),
                 {saleId, number, totalMinor, costMinor, stamp(at)});
        return db().lastInsertId();
    }

    qint64 supplier(const QString& name)
    {
        db().run(QStringLiteral("INSERT INTO suppliers (name) VALUES (?)"), {name});
        return db().lastInsertId();
    }

    // Uses the same time for created_at and document_date; the status is posted unless another is
    // given.
    qint64 document(const QString& type, qint64 totalMinor, const QDateTime& at,
                    std::optional<qint64> supplierId = std::nullopt,
                    const QString& status = QStringLiteral("posted"))
    {
        db().run(QStringLiteral("INSERT INTO documents (type, total_minor, status, supplier_id, created_at, "
                                "document_date) VALUES (?, ?, ?, ?, ?, ?)"),
                 {type, totalMinor, status, supplierId ? QVariant(*supplierId) : QVariant(), stamp(at),
                  stamp(at)});
        return db().lastInsertId();
    }

    // The payment gets no time of its own here.
    void payment(qint64 supplierId, qint64 amountMinor, const QString& kind = QStringLiteral("payment"))
    {
        db().run(QStringLiteral(
                     "INSERT INTO supplier_payments (supplier_id, kind, amount_minor) VALUES (?, ?, ?)"),
                 {supplierId, kind, amountMinor});
    }

    // A new batch starts with qty_left equal to qty.
    qint64 batch(qint64 productId, std::optional<qint64> documentId, qint64 costMinor, double qty)
    {
        db().run(
            QStringLiteral("INSERT INTO stock_batches (product_id, document_id, cost_minor, qty, qty_left) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {productId, documentId ? QVariant(*documentId) : QVariant(), costMinor, qty, qty});
        return db().lastInsertId();
    }

    // What issuing goods for a sale leaves: the batch lowered and a consumption row at the unit cost.
    void consume(qint64 batchId, qint64 productId, qint64 saleId, double qty, qint64 unitCostMinor,
                 const QDateTime& at)
    {
        // The batch is lowered by qty, and the consumption row stores the unit cost, not qty times
        // that cost.
        db().run(QStringLiteral("UPDATE stock_batches SET qty_left = qty_left - ? WHERE id = ?"),
                 {qty, batchId});
        db().run(QStringLiteral(
                     "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, "
                     "cost_minor, created_at) VALUES (?, ?, 'sale', ?, ?, ?, ?)"),
                 {batchId, productId, saleId, qty, unitCostMinor, stamp(at)});
    }
};

} // namespace vildo::test
