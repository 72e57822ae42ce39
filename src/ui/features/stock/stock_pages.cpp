/*
 * Registers a factory for the "stock" page. The view model is captured by reference, so it must
 * outlive the hooks.
 */
#include "ui/features/stock/stock_pages.h"

#include "ui/features/stock/stock_report_view.h"

namespace vildo {

void registerStockPages(DesktopShell::Hooks& hooks, StockViewModel& stock, AdministrationViewModel* admin)
{
    hooks.pages.insert(QStringLiteral("stock"), [&stock, admin](QWidget* parent) -> QWidget* {
        return new StockReportView(stock, {.admin = admin}, parent);
    });
}

} // namespace vildo
