#pragma once
// Screens layer: how the dashboard joins the shell.

#include "ui/features/shell/desktop_shell.h"

namespace vildo {

class ReportsViewModel;

// Registers "dashboard".
void registerDashboardPages(DesktopShell::Hooks& hooks, ReportsViewModel& reports);

} // namespace vildo
