#include "ui/features/finance/finance_pages.h"

#include "ui/features/finance/finance_view.h"
#include "ui/features/taxes/taxes_view.h"

namespace vildo {

void registerFinancePages(DesktopShell::Hooks& hooks, FinanceViewModel& finance, TaxesViewModel& taxes)
{
    hooks.pages.insert(QStringLiteral("finance"),
                       [&finance](QWidget* parent) -> QWidget* { return new FinanceView(finance, parent); });
    hooks.pages.insert(QStringLiteral("taxes"),
                       [&taxes](QWidget* parent) -> QWidget* { return new TaxesView(taxes, parent); });
}

} // namespace vildo
