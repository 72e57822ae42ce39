/*
 * Converts the comma-separated employees.permissions text to a PermissionSet and back, and builds
 * an Employee from a row. Employee::can lets an administrator through before the permission set is
 * consulted.
 */
#include "domain/models/employee_permissions.h"

#include "domain/models/checked_reads.h"

#include <QStringList>

#include <algorithm>

namespace vildo {

PermissionSet EmployeePermissions::parse(const QString& text)
{
    // Only a blank or all-space text gets the default. A text such as "," is not blank, splits
    // into empty pieces and grants nothing.
    if (text.trimmed().isEmpty())
        return {Permission::sell};
    PermissionSet result;
    // Each piece is trimmed, so " sell , x" yields sell, and the unknown "x" is dropped.
    for (const QString& piece : text.split(QLatin1Char(','))) {
        if (const auto permission = permissionFromCode(piece.trimmed()))
            result.insert(*permission);
    }
    return result;
}

QString EmployeePermissions::encode(const PermissionSet& set)
{
    QStringList codes;
    for (const Permission permission : set)
        codes.append(permissionCode(permission));
    // Sorting makes the text the same whatever order the set iterates in, so equal sets encode to
    // equal strings.
    std::sort(codes.begin(), codes.end());
    return codes.join(QLatin1Char(','));
}

Employee Employee::fromMap(const QVariantMap& map)
{
    const CheckedRow row(map);
    Employee employee;
    employee.m_id = models::requiredId(row);
    employee.m_name = models::requiredText(row, QStringLiteral("name"));
    // A NULL role reads as "cashier".
    employee.m_role = models::requiredText(row, QStringLiteral("role"), QStringLiteral("cashier"));
    employee.m_permissions =
        EmployeePermissions::parse(models::requiredText(row, QStringLiteral("permissions")));
    return employee;
}

bool Employee::isAdmin() const
{
    return m_role == employeeRoleCode(EmployeeRole::administrator);
}

bool Employee::can(Permission permission) const
{
    return isAdmin() || m_permissions.contains(permission);
}

QString employeeRoleCode(EmployeeRole role)
{
    return role == EmployeeRole::administrator ? QStringLiteral("admin") : QStringLiteral("cashier");
}

} // namespace vildo
