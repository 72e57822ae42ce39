/*
 * Registers the "employees" page with the shell; its factory builds an EmployeesView over the
 * administration state captured by reference.
 */
#include "ui/features/employees/employee_pages.h"

#include "ui/features/employees/employees_view.h"

namespace vildo {

void registerEmployeePages(DesktopShell::Hooks& hooks, AdministrationViewModel& admin)
{
    hooks.pages.insert(QStringLiteral("employees"),
                       [&admin](QWidget* parent) -> QWidget* { return new EmployeesView(admin, parent); });
}

} // namespace vildo
