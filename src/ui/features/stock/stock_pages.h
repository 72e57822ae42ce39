#pragma once
// Screens layer: how the stock report joins the shell.

#include "ui/features/shell/desktop_shell.h"

namespace vildo {

class AdministrationViewModel;
class StockViewModel;

// Registers "stock"; the costing-method dialog saves through the administration state when one is given.
void registerStockPages(DesktopShell::Hooks& hooks, StockViewModel& stock, AdministrationViewModel* admin);

} // namespace vildo
