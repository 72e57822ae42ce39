/*
 * Adds only the "suppliers" page factory and passes the forms service in the view's hooks. The
 * view model is captured by reference, so it must outlive the hooks.
 */
#include "ui/features/suppliers/supplier_pages.h"

#include "ui/features/suppliers/suppliers_view.h"

namespace vildo {

void registerSupplierPages(DesktopShell::Hooks& hooks, SuppliersViewModel& suppliers, FormPrintService* forms)
{
    hooks.pages.insert(QStringLiteral("suppliers"), [&suppliers, forms](QWidget* parent) -> QWidget* {
        SuppliersView::Hooks pageHooks;
        pageHooks.forms = forms;
        return new SuppliersView(suppliers, pageHooks, parent);
    });
}

} // namespace vildo
