/*
 * Adds the "customers" page factory to the shell; each call builds a fresh CustomersView with
 * default Hooks.
 */
#include "ui/features/customers/customer_pages.h"

#include "ui/features/customers/customers_view.h"

namespace vildo {

void registerCustomerPages(DesktopShell::Hooks& hooks, CustomersViewModel& customers)
{
    // Captures the view model by reference, so it must outlive the hooks.
    hooks.pages.insert(QStringLiteral("customers"), [&customers](QWidget* parent) -> QWidget* {
        return new CustomersView(customers, {}, parent);
    });
}

} // namespace vildo
