#pragma once

// Domain layer: what a product card is saved from, and what refers to a product.

#include "core/money.h"

#include <QString>

#include <optional>

namespace vildo {

// The fields of a product card as typed. Texts are trimmed when saved.
struct ProductFields
{
    std::optional<qint64> id = {}; // none for a new product
    QString name = {};
    QString barcode = {}; // empty is stored as NULL
    QString sku = {};     // empty is stored as NULL
    QString category = {};
    QString unit = {}; // empty becomes "шт"
    Money price = {};  // retail
    Money cost = {};   // purchase
    Money wholesalePrice = {};
    Money minPrice = {}; // zero means no limit
    double stock = 0;    // opening quantity; used only when creating
    double minStock = 0;
    double maxStock = 0; // zero means no maximum
    QString manufacturer = {};
    QString country = {};
    QString storagePlace = {};
    QString scaleCode = {}; // the PLU a shop scale prints; digits, leading zeros dropped; empty for none
    bool fractional = false; // sold in fractions whatever the unit
};

// How many stock-document lines and sale lines refer to a product.
struct ProductUsage
{
    int documents = 0;
    int sales = 0;
    friend bool operator==(const ProductUsage&, const ProductUsage&) = default;
};

} // namespace vildo
