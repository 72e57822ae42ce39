/*
 * Adds the "dashboard" page factory; each call builds a new DashboardView over the shared
 * ReportsViewModel, which must outlive the hooks.
 */
#include "ui/features/dashboard/dashboard_pages.h"

#include "ui/features/dashboard/dashboard_view.h"

namespace vildo {

void registerDashboardPages(DesktopShell::Hooks& hooks, ReportsViewModel& reports)
{
    hooks.pages.insert(QStringLiteral("dashboard"), [&reports](QWidget* parent) -> QWidget* {
        return new DashboardView(reports, parent);
    });
}

} // namespace vildo
