#pragma once

// Domain layer: the lines of a stock document, as entered and as stored.

#include "core/money.h"
#include "domain/documents/document_type.h"
#include "domain/models/models.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace vildo {

// One line of a document being created or kept as a draft.
struct DocumentLine
{
    Product product = {};
    double quantity = 0;
    Money cost = {}; // purchase cost per unit, as entered
    // What the supplier states about the goods of a receipt line; kept on the batch it makes.
    QString batchNumber = {};
    std::optional<QDate> expiresOn = {}; // the last day the goods may be sold
    std::optional<int> vatPercent = {};  // none: without VAT or not stated
    Money vat = {};                      // the line's VAT amount as the supplier states it
    // Where a stock count found the goods ("Склад", "Витрина 2"); a product may be counted in several.
    QString zone = {};
};

// A whole document as typed: what a draft keeps and what posting needs.
struct DocumentDraft
{
    DocumentType type = DocumentType::receipt;
    QList<DocumentLine> lines = {};
    QString note = {};
    std::optional<qint64> supplierId = {};
    std::optional<qint64> targetWarehouseId = {};
    // The supplier's own invoice: its number and date. The date, when given, is the document's date and
    // the start of its payment term.
    QString externalNumber = {};
    std::optional<QDate> externalDate = {};
};

// The sell-by date of goods made on `producedOn` that keep `shelfLifeDays` days, as labels print it
// ("годен до" = production date + shelf life). None when either is missing or the life is not positive.
std::optional<QDate> expiryFromProduction(const QDate& producedOn, int shelfLifeDays);

// What one unit of a line is worth in its document's total: the cost entered for goods received or sent
// back, the purchase price for a write-off, the retail price for the other types.
Money documentLineValue(DocumentType type, const Product& product, Money enteredCost);
// The total a document of these lines is posted with: each line's value times its quantity.
Money documentTotal(DocumentType type, const QList<DocumentLine>& lines);

// A document_items row with the unit of its product ("шт" once the product is gone).
struct DocumentItem
{
    qint64 id = 0;
    qint64 documentId = 0;
    std::optional<qint64> productId; // absent once the product has been deleted
    QString name;
    double quantity = 0;
    Money costMoney;
    Money priceMoney;
    QString unit;
    QString batchNumber;
    std::optional<QDate> expiresOn;
    std::optional<int> vatPercent;
    Money vatMoney;
    QString zone;

    static DocumentItem fromMap(const QVariantMap& row);
};

} // namespace vildo
