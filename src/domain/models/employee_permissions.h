#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vildo {

// The permission codes an employee may hold and their stored text: codes joined by "," in the
// employees.permissions column.
class EmployeePermissions
{
public:
    // Every known code, in the order the settings pages list them.
    static const QStringList& codes();
    static bool isKnown(const QString& code);

    // A blank text means the oldest default, selling only. Unknown codes are dropped, so a text of
    // nothing but unknown codes grants nothing.
    static QSet<QString> parse(const QString& text);
    // Known codes only, sorted, no spaces; the empty set gives "".
    static QString encode(const QSet<QString>& set);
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
    const QSet<QString>& permissions() const { return m_permissions; }

    bool isAdmin() const;
    // An administrator can do everything; everyone else only what the permission list names.
    bool can(const QString& code) const;

private:
    qint64 m_id = 0;
    QString m_name;
    QString m_role;
    QSet<QString> m_permissions;
};

} // namespace vildo
