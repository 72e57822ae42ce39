#pragma once
// Domain layer: the rights an employee may hold.

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace vildo {

// One right. The stored text of each is its code in permissionTable(); a right spelt wrongly in C++
// does not compile, and an unknown stored code is dropped when the text is read.
enum class Permission
{
    sell,
    returns,
    cash,
    viewCosts,
    editProducts,
    stockDocuments,
    viewReports,
    sendReports,
    printLabels,
    manageEmployees,
    manageSettings,
    manageExpenses,
    viewProfit,
    viewTaxes,
    giveDiscount,
    manageSuppliers,
    manageCustomers,
};

inline size_t qHash(Permission permission, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(permission), seed);
}

using PermissionSet = QSet<Permission>;

// Who holds a right besides the administrators, who hold every one.
enum class PermissionHolders
{
    everyEmployee,  // every cashier has it; the employee dialog shows it ticked and locked
    chosenCashiers, // the employee dialog offers it to cashiers
};

struct PermissionEntry
{
    Permission permission;
    QString code;     // the stored text, never changed: databases keep it
    QString title;    // as the employee dialog shows it
    QString subtitle; // a short explanation under the title; may be empty
    PermissionHolders holders;
};

// Every right once, in the order the settings pages list them.
const QList<PermissionEntry>& permissionTable();
const PermissionEntry& permissionEntry(Permission permission);
// Every right, in the table's order.
const QList<Permission>& allPermissions();

QString permissionCode(Permission permission);

// A usual job's rights, which the employee dialog ticks at once and the owner may then adjust.
struct RolePreset
{
    QString title;
    PermissionSet permissions;
};
// Кассир, Старший кассир, Товаровед, Управляющий, in that order; each holds "sell".
const QList<RolePreset>& rolePresets();
// The index of the preset with exactly these rights; absent for any other set.
std::optional<qsizetype> matchingPreset(const PermissionSet& permissions);
// The one sentence a refused right shows, wherever it is refused.
inline const QString& notPermittedMessage()
{
    static const QString text = QStringLiteral("Недостаточно прав для этого действия");
    return text;
}
// Exact stored codes only; anything else is no right.
std::optional<Permission> permissionFromCode(const QString& code);

} // namespace vildo
