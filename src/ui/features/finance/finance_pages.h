#pragma once
// Screens layer: how the money and taxes pages join the shell.

#include "ui/features/shell/desktop_shell.h"

namespace vildo {

class FinanceViewModel;
class TaxesViewModel;

// Registers "finance" and "taxes".
void registerFinancePages(DesktopShell::Hooks& hooks, FinanceViewModel& finance, TaxesViewModel& taxes);

} // namespace vildo
