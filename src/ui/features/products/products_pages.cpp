#include "ui/features/products/products_pages.h"

#include "ui/features/products/products_view.h"

namespace vildo {

void registerProductsPages(DesktopShell::Hooks& hooks, SessionViewModel& session,
                           InventoryViewModel& inventory, LabelPrintService* labels)
{
    hooks.pages.insert(QStringLiteral("products"),
                       [&session, &inventory, labels](QWidget* parent) -> QWidget* {
                           ProductsView::Hooks productsHooks;
                           productsHooks.labels = labels;
                           return new ProductsView(session, inventory, productsHooks, parent);
                       });
    // Other pages change what it lists without going through the inventory state: read again on show.
    hooks.readOnShow.insert(QStringLiteral("products"), [&inventory] { inventory.load(); });
}

} // namespace vildo
