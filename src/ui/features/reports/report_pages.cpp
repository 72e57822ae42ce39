#include "ui/features/reports/report_pages.h"

#include "ui/features/dashboard/dashboard_view.h"

namespace vildo {

void registerReportPages(DesktopShell::Hooks& hooks, ReportsViewModel& reports, ReportsView::Hooks reportsHooks)
{
    hooks.pages.insert(QStringLiteral("dashboard"),
                       [&reports](QWidget* parent) -> QWidget* { return new DashboardView(reports, parent); });
    hooks.pages.insert(QStringLiteral("reports"), [&reports, reportsHooks](QWidget* parent) -> QWidget* {
        return new ReportsView(reports, reportsHooks, parent);
    });
}

} // namespace vildo
