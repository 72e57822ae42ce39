#pragma once

#include "domain/models/permission.h"

#include <QString>
#include <QVariantMap>

namespace vildo {

// The stored text of an employee's rights: their codes joined by "," in the employees.permissions column.
// The only place where rights turn into text and back.
class EmployeePermissions
{
public:
    // A blank text means the oldest default, selling only. Unknown codes are dropped, so a text of
    // nothing but unknown codes grants nothing.
    static PermissionSet parse(const QString& text);
    // Codes sorted as text, no spaces; the empty set gives "".
    static QString encode(const PermissionSet& set);
};

// employees.role: an administrator may do everything, a cashier what his permission codes allow.
enum class EmployeeRole
{
    administrator,
    cashier,
};
// "admin" or "cashier".
QString employeeRoleCode(EmployeeRole role);

// An employees row. The PIN digest is never read into it.
class Employee
{
public:
    Employee() = default;
    static Employee fromMap(const QVariantMap& row);

    qint64 id() const { return m_id; }
    const QString& name() const { return m_name; }
    // "admin" or "cashier"; any other stored text behaves like a cashier.
    const QString& role() const { return m_role; }
    const PermissionSet& permissions() const { return m_permissions; }

    bool isAdmin() const;
    // An administrator can do everything; everyone else only what the permission list names.
    bool can(Permission permission) const;

private:
    qint64 m_id = 0;
    QString m_name;
    QString m_role;
    PermissionSet m_permissions;
};

} // namespace vildo
