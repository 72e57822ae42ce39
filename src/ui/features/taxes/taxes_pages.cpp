#include "ui/features/taxes/taxes_pages.h"

#include "ui/features/taxes/taxes_view.h"

namespace vildo {

void registerTaxesPages(DesktopShell::Hooks& hooks, TaxesViewModel& taxes)
{
    hooks.pages.insert(QStringLiteral("taxes"),
                       [&taxes](QWidget* parent) -> QWidget* { return new TaxesView(taxes, parent); });
}

} // namespace vildo
