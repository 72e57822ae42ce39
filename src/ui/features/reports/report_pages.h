#pragma once
// Screens layer: how the reports page joins the shell.

#include "ui/features/reports/reports_view.h"
#include "ui/features/shell/desktop_shell.h"

namespace vildo {

class ReportsViewModel;

// Registers "reports".
void registerReportPages(DesktopShell::Hooks& hooks, ReportsViewModel& reports, ReportsView::Hooks reportsHooks);

} // namespace vildo
