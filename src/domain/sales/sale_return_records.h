#pragma once
// Domain layer: what the return screen reads and shows, and the code a receipt carries to find its sale.

#include "core/money.h"
#include "domain/models/models.h"
#include "domain/settings/settings_records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vildo {

// What a sales receipt's barcode carries: "S" and the sale's number, e.g. "S1042". The letter keeps it
// apart from any goods code, so a receipt scanned at the till is never taken for a product.
QString receiptCode(qint64 saleId);
// The sale a typed number ("1042", "№ 1042") or a scanned receipt code names ("S1042" in either case, or
// "Ы1042" as a scanner types it in a Russian layout); absent for anything else, zero included.
std::optional<qint64> saleIdFromText(const QString& text);
// The sale a scanned receipt code names ("S1042", "Ы1042"), and only that: a bare number is left to the
// goods, whose codes are numbers too.
std::optional<qint64> saleIdFromReceiptCode(const QString& text);

// A sale line as a return offers it.
struct ReturnableLine
{
    SaleLine line;
    QString unit;             // as its product has it now; "шт" for a product since deleted
    bool inFractions = false; // weighed or measured goods: part of the quantity may come back
};

// A sale that may be returned now, with every line (those already taken back in full too).
struct ReturnableSale
{
    Sale sale;
    QList<ReturnableLine> lines;
};

// What a return of these lines would pay back now, by the rule that pays it.
struct ReturnPlan
{
    QList<Money> lineRefunds; // one per request line, in the request's order
    Money total;
    Money debt;     // off what the customer owes for the sale
    Money cash;     // from the drawer
    Money cashless; // back to the card
    // Why it cannot be made now though the request is right ("В кассе недостаточно наличных для
    // возврата"); empty when it can.
    QString blocked;
};

// One line of a return's receipt.
struct ReturnedLine
{
    QString name;
    double quantity = 0;
    QString unit;
    Money refund;
};

// What a return's receipt is printed from.
struct SaleReturnDetails
{
    qint64 id = 0;
    QString number; // "ВЗ-2024-000001"
    qint64 saleId = 0;
    QDateTime saleCreatedAt;
    QDateTime createdAt;
    QString reason;
    Money total;
    Money debt; // written off the customer's account
    Money cash;
    Money cashless;
    QList<ReturnedLine> lines;
    ShopRequisites shop;
    PrinterSettings printer;
};

} // namespace vildo
