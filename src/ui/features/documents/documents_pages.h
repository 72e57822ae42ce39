#pragma once
// Screens layer: how the documents page joins the shell.

#include "ui/features/shell/desktop_shell.h"

namespace vildo {

class FormPrintService;
class InventoryViewModel;
class SessionViewModel;

// Registers "documents", with its «Поставщики» button; forms print through the forms service.
void registerDocumentsPages(DesktopShell::Hooks& hooks, SessionViewModel& session,
                            InventoryViewModel& inventory, FormPrintService* forms);

} // namespace vildo
