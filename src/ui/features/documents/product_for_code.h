#pragma once
// Screens layer: a code nobody knows becomes a new product, in the middle of a document.

#include "ui/view_models/inventory_view_model.h"

#include <QString>

#include <optional>

class QWidget;

namespace vildo {

// Asks whether to create a product with the scanned code, then opens the product card with the code
// filled; the product as saved, or none when the user declined or closed the card. Without the right to
// edit products it fails with "Товар со штрихкодом … не найден".
std::optional<Product> createProductForCode(QWidget* parent, InventoryViewModel& inventory,
                                            const DocumentsAccess& access, const QString& code);

} // namespace vildo
