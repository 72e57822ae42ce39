#pragma once
// Screens layer: how the suppliers and customers pages join the shell.

#include "ui/features/shell/desktop_shell.h"

namespace vildo {

class CustomersViewModel;
class FormPrintService;
class SuppliersViewModel;

// Registers "suppliers" and "customers"; the reconciliation act prints through the forms service.
void registerPartnerPages(DesktopShell::Hooks& hooks, SuppliersViewModel& suppliers,
                          CustomersViewModel& customers, FormPrintService* forms);

} // namespace vildo
