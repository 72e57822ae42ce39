#include "domain/models/employee_permissions.h"

#include "domain/models/models.h"

#include <algorithm>

namespace vildo {

const QStringList& EmployeePermissions::codes()
{
    static const QStringList all{
        QStringLiteral("sell"),
        QStringLiteral("returns"),
        QStringLiteral("cash"),
        QStringLiteral("view_costs"),
        QStringLiteral("edit_products"),
        QStringLiteral("stock_documents"),
        QStringLiteral("view_reports"),
        QStringLiteral("send_reports"),
        QStringLiteral("print_labels"),
        QStringLiteral("manage_employees"),
        QStringLiteral("manage_settings"),
        QStringLiteral("manage_expenses"),
        QStringLiteral("view_profit"),
        QStringLiteral("view_taxes"),
        QStringLiteral("give_discount"),
        QStringLiteral("manage_suppliers"),
        QStringLiteral("manage_customers"),
    };
    return all;
}

bool EmployeePermissions::isKnown(const QString& code)
{
    return codes().contains(code);
}

QSet<QString> EmployeePermissions::parse(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {QStringLiteral("sell")};
    QSet<QString> result;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString code = piece.trimmed();
        if (isKnown(code))
            result.insert(code);
    }
    return result;
}

QString EmployeePermissions::encode(const QSet<QString>& set)
{
    QStringList known;
    for (const QString& code : set) {
        if (isKnown(code))
            known.append(code);
    }
    std::sort(known.begin(), known.end());
    return known.join(QLatin1Char(','));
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

bool Employee::can(const QString& code) const
{
    return isAdmin() || m_permissions.contains(code);
}

QString employeeRoleCode(EmployeeRole role)
{
    return role == EmployeeRole::administrator ? QStringLiteral("admin") : QStringLiteral("cashier");
}

} // namespace vildo
