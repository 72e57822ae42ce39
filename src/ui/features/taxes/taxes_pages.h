#pragma once
// Screens layer: how the taxes page joins the shell.

#include "ui/features/shell/desktop_shell.h"

namespace vildo {

class KudirPrintService;
class TaxesViewModel;

// Registers "taxes"; the book of income and expenses is printed through `books` when there is one.
void registerTaxesPages(DesktopShell::Hooks& hooks, TaxesViewModel& taxes, KudirPrintService* books = nullptr);

} // namespace vildo
