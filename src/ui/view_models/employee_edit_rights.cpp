/*
 * Decides, control by control, what an acting employee may change on an employee record, and gives
 * a reason for each control it disables. The checks run in order, and the first refusal disables
 * every control with the same reason. Only an actor who passes all three reaches the rules for the
 * role, the rights and archiving.
 */
#include "ui/view_models/employee_edit_rights.h"

namespace vildo {

EmployeeEditRights EmployeeEditRights::of(const Employee& actor, const std::optional<Employee>& target)
{
    EmployeeEditRights rights;
    // Without the right nothing is editable and grantable stays empty.
    if (!actor.can(Permission::manageEmployees)) {
        rights.whyNotEditable = QStringLiteral("Нужно право «Управление сотрудниками»");
        rights.whyNotRole = rights.whyNotPermissions = rights.whyNotArchivable = rights.whyNotEditable;
        return rights;
    }
    // grantable is filled from the actor's own rights before the target checks, so a later refusal
    // still returns it.
    for (const Permission permission : allPermissions()) {
        if (actor.can(permission))
            rights.grantable.insert(permission);
    }
    const bool self = target && target->id() == actor.id();
    // Saving would keep rights he may not give, which the repository refuses.
    if (!actor.isAdmin() && target && !target->isAdmin() && !self &&
        !rights.grantable.contains(target->permissions())) {
        rights.whyNotEditable =
            QStringLiteral("У сотрудника есть права, которых нет у вас: изменить его может только администратор");
        rights.whyNotRole = rights.whyNotPermissions = rights.whyNotArchivable = rights.whyNotEditable;
        return rights;
    }
    // An administrator target skips the previous check, so a non-administrator editing an
    // administrator is refused here.
    if (!actor.isAdmin() && target && target->isAdmin()) {
        rights.whyNotEditable = QStringLiteral("Изменять администратора может только администратор");
        rights.whyNotRole = rights.whyNotPermissions = rights.whyNotArchivable = rights.whyNotEditable;
        return rights;
    }
    rights.editable = true;
    rights.roleEditable = actor.isAdmin();
    if (!rights.roleEditable)
        rights.whyNotRole = QStringLiteral("Назначать администраторов может только администратор");
    // A new employee (no target) is never self: his rights are editable, but archivable needs a
    // target, so it is false with an empty reason.
    rights.permissionsEditable = !self;
    if (self)
        rights.whyNotPermissions = QStringLiteral("Свои права изменить нельзя");
    rights.archivable = target.has_value() && !self;
    if (self)
        rights.whyNotArchivable = QStringLiteral("Нельзя удалить самого себя");
    return rights;
}

} // namespace vildo
