/*
 * Registers the "taxes" page factory. Each page built shares the one view model, held by
 * reference, and the optional print service.
 */
#include "ui/features/taxes/taxes_pages.h"

#include "ui/features/taxes/taxes_view.h"

namespace vildo {

void registerTaxesPages(DesktopShell::Hooks& hooks, TaxesViewModel& taxes, KudirPrintService* books)
{
    hooks.pages.insert(QStringLiteral("taxes"), [&taxes, books](QWidget* parent) -> QWidget* {
        return new TaxesView(taxes, books, parent);
    });
}

} // namespace vildo
