/*
 * Turns a scanned code missing from the catalogue into a new product mid-document. Without the
 * right to edit products it raises an error; otherwise it asks first, then opens an empty product
 * card with the code filled and returns what the card saved.
 */
#include "ui/features/documents/product_for_code.h"

#include "core/errors.h"
#include "ui/core/dialogs.h"
#include "ui/features/products/product_dialog.h"

namespace vildo {

std::optional<Product> createProductForCode(QWidget* parent, InventoryViewModel& inventory,
                                            const DocumentsAccess& access, const QString& code)
{
    if (!access.products)
        throw UserError(QStringLiteral("Товар со штрихкодом %1 не найден").arg(code));
    if (!Dialogs::confirm(parent, QStringLiteral("Товар не найден"),
                          QStringLiteral("Товара со штрихкодом %1 нет в каталоге. Создать его?").arg(code),
                          QStringLiteral("Создать товар")))
        return std::nullopt;
    // Editing is granted for this card alone; costs follow the documents' cost right.
    ProductDialog card(inventory, ProductsAccess{.edit = true, .costs = access.costs}, std::nullopt, parent);
    card.setCode(code);
    if (Dialogs::exec(card) != QDialog::Accepted)
        return std::nullopt;
    return card.saved();
}

} // namespace vildo
