/*
 * Adds two page factories to the shell hooks, keyed "suppliers" and "customers", each building its
 * view for the given parent when called. Both view models are captured by reference, so they must
 * outlive the hooks.
 */
#include "ui/features/suppliers/partner_pages.h"

#include "ui/features/customers/customers_view.h"
#include "ui/features/suppliers/suppliers_view.h"

namespace vildo {

void registerPartnerPages(DesktopShell::Hooks& hooks, SuppliersViewModel& suppliers,
                          CustomersViewModel& customers, FormPrintService* forms)
{
    hooks.pages.insert(QStringLiteral("suppliers"), [&suppliers, forms](QWidget* parent) -> QWidget* {
        // Only the suppliers page gets the forms service; customers get default hooks.
        SuppliersView::Hooks pageHooks;
        pageHooks.forms = forms;
        return new SuppliersView(suppliers, pageHooks, parent);
    });
    hooks.pages.insert(QStringLiteral("customers"), [&customers](QWidget* parent) -> QWidget* {
        return new CustomersView(customers, {}, parent);
    });
}

} // namespace vildo
