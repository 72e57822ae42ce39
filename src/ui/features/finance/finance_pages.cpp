/*
 * Registers a factory under the "finance" key that builds a FinanceView on the referenced finance
 * view model, which must outlive the shell's pages.
 */
#include "ui/features/finance/finance_pages.h"

#include "ui/features/finance/finance_view.h"

namespace vildo {

void registerFinancePages(DesktopShell::Hooks& hooks, FinanceViewModel& finance)
{
    hooks.pages.insert(QStringLiteral("finance"),
                       [&finance](QWidget* parent) -> QWidget* { return new FinanceView(finance, parent); });
}

} // namespace vildo
