#include "domain/models/employee_permissions.h"

#include "domain/models/models.h"

#include <QStringList>

#include <algorithm>

namespace vildo {

PermissionSet EmployeePermissions::parse(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {Permission::sell};
    PermissionSet result;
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
    std::sort(codes.begin(), codes.end());
    return codes.join(QLatin1Char(','));
}

Employee Employee::fromMap(const QVariantMap& row)
{
    Employee employee;
    employee.m_id = models::readId(row);
    employee.m_name = models::readText(row, QStringLiteral("name"));
    employee.m_role = models::readText(row, QStringLiteral("role"), QStringLiteral("cashier"));
    employee.m_permissions = EmployeePermissions::parse(models::readText(row, QStringLiteral("permissions")));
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
