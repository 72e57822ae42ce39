#pragma once

// Domain layer: the lines of a stock document, as entered and as stored.

#include "core/money.h"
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
