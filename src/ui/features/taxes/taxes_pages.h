#pragma once
// Screens layer: how the taxes page joins the shell.

#include "ui/features/shell/desktop_shell.h"

namespace vildo {

class TaxesViewModel;

// Registers "taxes".
void registerTaxesPages(DesktopShell::Hooks& hooks, TaxesViewModel& taxes);

} // namespace vildo
