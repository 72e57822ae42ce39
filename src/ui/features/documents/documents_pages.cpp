/*
 * Adds a page factory under "documents" to the shell's hooks; the shell calls it with a parent to
 * build a DocumentsView. The view's hooks open the suppliers dialog and run the UPD import. The
 * session and inventory are captured by reference, so both must outlive every page the factory
 * builds, while forms is copied as a pointer; when it is null the view answers print requests with
 * an error.
 */
#include "ui/features/documents/documents_pages.h"

#include "ui/core/dialogs.h"
#include "ui/features/documents/documents_view.h"
#include "ui/features/documents/upd_import_dialog.h"
#include "ui/features/suppliers/suppliers_dialog.h"

namespace vildo {

void registerDocumentsPages(DesktopShell::Hooks& hooks, SessionViewModel& session,
                            InventoryViewModel& inventory, FormPrintService* forms)
{
    hooks.pages.insert(QStringLiteral("documents"),
                       [&session, &inventory, forms](QWidget* parent) -> QWidget* {
                           DocumentsView::Hooks documentsHooks;
                           documentsHooks.forms = forms;
                           // Runs the suppliers dialog modally; its result is not looked at.
                           documentsHooks.openSuppliers = [&inventory](QWidget* owner) {
                               SuppliersDialog dialog(inventory, owner);
                               Dialogs::exec(dialog);
                           };
                           documentsHooks.importUpd = [&inventory](QWidget* owner) { runUpdImport(inventory, owner); };
                           return new DocumentsView(session, inventory, documentsHooks, parent);
                       });
}

} // namespace vildo
