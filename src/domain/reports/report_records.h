#pragma once
// Domain layer: the records the reports are computed into; plain values, read by the screens, the report
// document and its delivery.

#include "core/money.h"
#include "domain/models/models.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vildo {

struct TopProduct
{
    QString name{}; // as on the sale lines
    double quantity = 0;
    Money revenueMoney{};
    QString unit{}; // the product's unit as it is now; "шт" once it is gone
    double revenue() const { return revenueMoney.toDouble(); }
};

struct ReportSummary
{
    Money grossRevenue{}; // every sale of the period, returned later or not
    Money grossCost{};
    qint64 salesCount = 0;
    Money stockValue{}; // now, whatever the period
    qint64 productCount = 0;
    QList<Product> lowStock{};
    QList<TopProduct> topProducts{};
    Money returnsRevenue{}; // returns made in the period, whichever period their sale was in
    Money returnsCost{};

    Money revenueMoney() const { return grossRevenue - returnsRevenue; }
    Money costMoney() const { return grossCost - returnsCost; }
    Money profitMoney() const { return revenueMoney() - costMoney(); }
    // The sales before returns, halves away from zero; zero without sales.
    Money avgCheckMoney() const;
    double revenue() const { return revenueMoney().toDouble(); }
    double cost() const { return costMoney().toDouble(); }
    double profit() const { return profitMoney().toDouble(); }
    double avgCheck() const { return avgCheckMoney().toDouble(); }
};

struct EmployeePerformance
{
    QString name{};
    qint64 salesCount = 0;
    Money revenueMoney{};
    Money profitMoney{};
    double revenue() const { return revenueMoney.toDouble(); }
    double profit() const { return profitMoney.toDouble(); }
};

struct DocumentReportRow
{
    qint64 id = 0;
    QString type{};
    QDateTime createdAt{};
    QString supplier{};
    QString note{};
    qint64 lines = 0;
    double quantity = 0; // absolute line quantities summed
    Money totalMoney{};
    double total() const { return totalMoney.toDouble(); }
};

struct CashMovementReportRow
{
    QDateTime createdAt{};
    QString type{};
    Money amount{}; // signed
    QString note{};
    QString employee{};
};

struct StockMovementReportRow
{
    QDateTime createdAt{};
    QString product{};
    QString type{};
    double quantity = 0; // signed
    QString reason{};
    QString unit{}; // the product's unit as it is now; "шт" once it is gone
};

// The lists hold at most controlReportRowLimit rows each, newest first (products by name): no reader shows
// more, and a busy year has a million stock movements. The counts say how many the period has in all.
constexpr int controlReportRowLimit = 500;

struct ControlReport
{
    QDateTime from{}; // as asked, not widened to whole days
    QDateTime to{};
    ReportSummary summary;
    QList<Product> products{};
    QList<DocumentReportRow> documents{};
    QList<EmployeePerformance> employees{};
    QList<CashMovementReportRow> cashMovements{};
    QList<StockMovementReportRow> stockMovements{};
    qint64 productsCount = 0;
    qint64 documentsCount = 0;
    qint64 cashMovementsCount = 0;
    qint64 stockMovementsCount = 0;
};

struct AbcRow
{
    QString name{};
    double quantity = 0;
    Money revenue{};
    Money profit{};
    double share = 0;   // percent of the period's revenue
    QString abcClass{}; // "A", "B" or "C"
};

// One product's figures for the ABC analysis, in kopecks as summed by the engine.
struct AbcInput
{
    QString name{};
    double quantity = 0;
    double revenueMinor = 0;
    double profitMinor = 0;
};

// Rows in the given order (by revenue, largest first). A row's class is decided by the cumulative share of
// the rows before it: below 80 "A", below 95 "B", else "C". Empty when the total revenue is not above zero.
QList<AbcRow> abcClassify(const QList<AbcInput>& rows);

struct SlowMover
{
    qint64 productId = 0;
    QString name{};
    double stock = 0;
    QString unit{};
    Money value{}; // average cost times stock
    std::optional<QDateTime> lastSold{};
};

} // namespace vildo
