#pragma once
// Screens layer: the dashboard and the reports page under their destinations.

#include "ui/features/reports/reports_view.h"
#include "ui/features/shell/desktop_shell.h"

namespace vildo {

class ReportsViewModel;

// "dashboard" and "reports".
void registerReportPages(DesktopShell::Hooks& hooks, ReportsViewModel& reports, ReportsView::Hooks reportsHooks);

} // namespace vildo
