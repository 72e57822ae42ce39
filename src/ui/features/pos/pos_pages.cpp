/*
 * Gives the shell a factory for the "pos" page; session and pos are captured by reference, so they
 * must outlive the shell's hooks.
 */
#include "ui/features/pos/pos_pages.h"

#include "ui/features/pos/pos_view.h"

namespace vildo {

void registerPosPages(DesktopShell::Hooks& hooks, SessionViewModel& session, PosViewModel& pos,
                      ReceiptService* receipts)
{
    hooks.pages.insert(QStringLiteral("pos"), [&session, &pos, receipts](QWidget* parent) -> QWidget* {
        PosView::Hooks posHooks;
        posHooks.receipts = receipts;
        return new PosView(session, pos, posHooks, parent);
    });
}

} // namespace vildo
