#pragma once
// Screens layer: how the money page joins the shell.

#include "ui/features/shell/desktop_shell.h"

namespace vildo {

class FinanceViewModel;

// Registers "finance".
void registerFinancePages(DesktopShell::Hooks& hooks, FinanceViewModel& finance);

} // namespace vildo
