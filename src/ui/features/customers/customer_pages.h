#pragma once
// Screens layer: how the customers page joins the shell.

#include "ui/features/shell/desktop_shell.h"

namespace vildo {

class CustomersViewModel;

// Registers "customers".
void registerCustomerPages(DesktopShell::Hooks& hooks, CustomersViewModel& customers);

} // namespace vildo
