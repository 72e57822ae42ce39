#pragma once
// Screens layer: how the employees page joins the shell.

#include "ui/features/shell/desktop_shell.h"

namespace vildo {

class AdministrationViewModel;

// Registers "employees".
void registerEmployeePages(DesktopShell::Hooks& hooks, AdministrationViewModel& admin);

} // namespace vildo
