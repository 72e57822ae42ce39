#pragma once

// Domain layer: what the stock checks hand out: balances that disagree with the journal, the differences a
// stock count found, quantities per warehouse, the turnover statement, and the problems migrations found.

#include "core/money.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace vildo {

// A product whose running balance and movement journal may disagree.
struct StockDiscrepancy
{
    qint64 id = 0;
    QString name = {};
    QString unit = {};
    double stock = 0;   // products.stock
    double journal = 0; // the sum of its movements

    // Differences of a millionth or less are rounding, not a discrepancy.
    bool hasDifference() const;
    // "{name}: остаток 8.0, по движениям 10.0"
    QString toString() const;
    static StockDiscrepancy fromMap(const QVariantMap& row);
};

// A line of a stock count whose counted quantity differs from the books.
struct StockDiscrepancyLine
{
    QString name = {};
    QString unit = {};
    double expected = 0; // on the books before the count
    double counted = 0;
    Money priceMoney = {}; // retail price as stored on the line
};

// One warehouse's quantity of a product, from the journal.
struct WarehouseStock
{
    qint64 id = 0;
    QString name = {};
    double quantity = 0;
};

// One product in the turnover statement. Quantities come from the movement journal; values are what the
// product's batches held at each end of the period, at their own costs.
struct TurnoverRow
{
    qint64 id = 0;
    QString name = {};
    QString unit = {};
    double opening = 0;
    double incoming = 0;
    double outgoing = 0;     // positive
    Money avgCostMoney = {}; // of the batches at the period's end; the last known average without any
    Money openingValue = {};
    Money closingValue = {};

    double closing() const { return opening + incoming - outgoing; }
    Money openingValueMoney() const { return openingValue; }
    Money closingValueMoney() const { return closingValue; }
    // Nothing held, nothing moved, and no goods in batches either.
    bool isEmpty() const
    {
        return opening == 0 && incoming == 0 && outgoing == 0 && closing() == 0 && openingValue == Money() &&
               closingValue == Money();
    }
    static TurnoverRow fromMap(const QVariantMap& row);
};

// An integrity_issues row: data a schema migration could not make unique.
struct IntegrityIssue
{
    qint64 id = 0;
    QString kind = {}; // "duplicate_barcode", "duplicate_pin"
    QString details = {};
    QDateTime detectedAt = {};
    std::optional<QDateTime> resolvedAt = {};

    static IntegrityIssue fromMap(const QVariantMap& row, const QDateTime& now = QDateTime());
};

} // namespace vildo
