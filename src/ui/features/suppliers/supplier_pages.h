#pragma once
// Screens layer: how the suppliers page joins the shell.

#include "ui/features/shell/desktop_shell.h"

namespace vildo {

class FormPrintService;
class SuppliersViewModel;

// Registers "suppliers"; the reconciliation act prints through the forms service.
void registerSupplierPages(DesktopShell::Hooks& hooks, SuppliersViewModel& suppliers,
                           FormPrintService* forms);

} // namespace vildo
