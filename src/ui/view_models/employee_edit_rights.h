#pragma once
// State layer: what the logged-in employee may change on an employee, with the reason when not.

#include "domain/models/employee_permissions.h"

#include <QString>

#include <optional>

namespace vildo {

// The repository refuses the same changes; this tells the page what to grey out and why.
struct EmployeeEditRights
{
    bool editable = false;     // name and PIN
    bool roleEditable = false; // the role drop-down
    bool permissionsEditable = false;
    bool archivable = false;
    QString whyNotEditable;
    QString whyNotRole;
    QString whyNotPermissions;
    QString whyNotArchivable;
    // The rights the actor may tick: every one for an administrator, his own for anybody else.
    PermissionSet grantable;

    // Who edits whom: target absent means a new employee.
    static EmployeeEditRights of(const Employee& actor, const std::optional<Employee>& target);
};

} // namespace vildo
