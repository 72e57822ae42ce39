#pragma once
// Screens layer: how the products page joins the shell.

#include "ui/features/shell/desktop_shell.h"

namespace vildo {

class InventoryViewModel;
class LabelPrintService;
class SessionViewModel;

// Registers "products", read again each time it is shown; labels print through the label service.
void registerProductsPages(DesktopShell::Hooks& hooks, SessionViewModel& session,
                           InventoryViewModel& inventory, LabelPrintService* labels);

} // namespace vildo
