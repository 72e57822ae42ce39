#pragma once

// Domain layer: the lines of a stock document, as entered and as stored.

#include "core/money.h"
#include "domain/documents/document_type.h"
#include "domain/models/models.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace vildo {

// One line of a document being created.
struct DocumentLine
{
    Product product = {};
    double quantity = 0;
    Money cost = {}; // purchase cost per unit, as entered
};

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

    static DocumentItem fromMap(const QVariantMap& row);
};

} // namespace vildo
