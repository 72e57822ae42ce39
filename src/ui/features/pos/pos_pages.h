#pragma once
// Screens layer: how the till joins the shell.

#include "ui/features/shell/desktop_shell.h"

namespace vildo {

class PosViewModel;
class ReceiptService;
class SessionViewModel;

// Registers "pos"; receipts print through the receipt service.
void registerPosPages(DesktopShell::Hooks& hooks, SessionViewModel& session, PosViewModel& pos,
                      ReceiptService* receipts);

} // namespace vildo
