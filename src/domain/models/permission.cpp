/*
 * Builds one static table of employee rights and a fixed list of role presets, and answers lookups
 * against them. permissionTable holds each right with its stored code, dialog title, subtitle and
 * holders, in the enum's order. permissionEntry depends on that order to index directly, and
 * permissionCode and allPermissions read through it. permissionFromCode searches the table by
 * code, and matchingPreset compares a whole set with each preset. The static locals are built on
 * their first call and reused afterwards.
 */
#include "domain/models/permission.h"

#include <stdexcept>

namespace vildo {

// The entries must stay in the enum's order, or permissionEntry throws for every right that is out
// of place. Each code is stored by databases and must keep its exact spelling.
const QList<PermissionEntry>& permissionTable()
{
    using enum PermissionHolders;
    // Only sell is held by every employee; every other right is offered to chosen cashiers. An
    // entry written with {} as its subtitle has an empty explanation.
    static const QList<PermissionEntry> table{
        {Permission::sell, QStringLiteral("sell"), QStringLiteral("Касса и продажи"),
         QStringLiteral("Базовое право продавца"), everyEmployee},
        {Permission::returns, QStringLiteral("returns"), QStringLiteral("Возврат продаж"),
         QStringLiteral("Возвращает товар и деньги покупателю"), chosenCashiers},
        {Permission::cash, QStringLiteral("cash"), QStringLiteral("Внесение и инкассация"),
         QStringLiteral("Работа с наличными вне продажи"), chosenCashiers},
        {Permission::viewCosts, QStringLiteral("view_costs"), QStringLiteral("Закупочные цены и прибыль"),
         QStringLiteral("Показывает себестоимость и маржу"), chosenCashiers},
        {Permission::editProducts,
         QStringLiteral("edit_products"),
         QStringLiteral("Редактирование товаров"),
         {},
         chosenCashiers},
        {Permission::stockDocuments, QStringLiteral("stock_documents"), QStringLiteral("Складские документы"),
         QStringLiteral("Поступления, списания и инвентаризации"), chosenCashiers},
        {Permission::viewReports,
         QStringLiteral("view_reports"),
         QStringLiteral("Просмотр отчётов"),
         {},
         chosenCashiers},
        {Permission::sendReports,
         QStringLiteral("send_reports"),
         QStringLiteral("Отправка и печать отчётов"),
         {},
         chosenCashiers},
        {Permission::printLabels,
         QStringLiteral("print_labels"),
         QStringLiteral("Печать QR-этикеток"),
         {},
         chosenCashiers},
        {Permission::manageEmployees,
         QStringLiteral("manage_employees"),
         QStringLiteral("Управление сотрудниками"),
         {},
         chosenCashiers},
        {Permission::manageSettings,
         QStringLiteral("manage_settings"),
         QStringLiteral("Настройки магазина"),
         {},
         chosenCashiers},
        {Permission::manageExpenses, QStringLiteral("manage_expenses"), QStringLiteral("Расходы"),
         QStringLiteral("Записывает расходы магазина"), chosenCashiers},
        {Permission::viewProfit, QStringLiteral("view_profit"), QStringLiteral("Деньги и прибыль"),
         QStringLiteral("Выручка, прибыль и движение денег"), chosenCashiers},
        {Permission::viewTaxes, QStringLiteral("view_taxes"), QStringLiteral("Налоги"),
         QStringLiteral("Налоговый раздел и книга учёта доходов"), chosenCashiers},
        {Permission::giveDiscount, QStringLiteral("give_discount"), QStringLiteral("Скидки на кассе"),
         QStringLiteral("Скидка на позицию или на весь чек"), chosenCashiers},
        {Permission::manageSuppliers, QStringLiteral("manage_suppliers"), QStringLiteral("Поставщики"),
         QStringLiteral("Карточки поставщиков и расчёты с ними"), chosenCashiers},
        {Permission::manageCustomers, QStringLiteral("manage_customers"), QStringLiteral("Покупатели"),
         QStringLiteral("Карточки покупателей, авансы и долги"), chosenCashiers},
    };
    return table;
}

const PermissionEntry& permissionEntry(Permission permission)
{
    // The table lists the rights in the enum's order, so a right is its own index.
    const auto index = static_cast<qsizetype>(permission);
    const QList<PermissionEntry>& table = permissionTable();
    // The equality check catches an entry inserted out of order. Without it, a lookup would return
    // another right's code and titles, and the error would go unnoticed.
    if (index < 0 || index >= table.size() || table[index].permission != permission)
        throw std::invalid_argument("permissionEntry: right missing from the table");
    return table[index];
}

const QList<Permission>& allPermissions()
{
    // Built once from the table, so it lists the same seventeen rights in the same order and needs
    // no separate upkeep.
    static const QList<Permission> all = [] {
        QList<Permission> list;
        for (const PermissionEntry& entry : permissionTable())
            list.append(entry.permission);
        return list;
    }();
    return all;
}

QString permissionCode(Permission permission)
{
    // Throws std::invalid_argument through permissionEntry for a value that has no entry in the
    // table.
    return permissionEntry(permission).code;
}

const QList<RolePreset>& rolePresets()
{
    using enum Permission;
    // Управляющий holds every right except manageSettings. Кассир holds sell alone.
    static const QList<RolePreset> presets{
        {QStringLiteral("Кассир"), {sell}},
        {QStringLiteral("Старший кассир"), {sell, returns, cash, giveDiscount, printLabels}},
        {QStringLiteral("Товаровед"),
         {sell, viewCosts, editProducts, stockDocuments, printLabels, manageSuppliers}},
        {QStringLiteral("Управляющий"),
         {sell, returns, cash, viewCosts, editProducts, stockDocuments, viewReports, sendReports, printLabels,
          manageEmployees, manageExpenses, viewProfit, viewTaxes, giveDiscount, manageSuppliers,
          manageCustomers}},
    };
    return presets;
}

std::optional<qsizetype> matchingPreset(const PermissionSet& permissions)
{
    const QList<RolePreset>& presets = rolePresets();
    for (qsizetype i = 0; i < presets.size(); ++i) {
        // QSet equality ignores order but requires the same members. For example, {sell} matches
        // index 0, while {sell, returns} is a subset of Старший кассир and matches no preset. The
        // presets are distinct, so at most one can match.
        if (presets[i].permissions == permissions)
            return i;
    }
    return std::nullopt;
}

std::optional<Permission> permissionFromCode(const QString& code)
{
    for (const PermissionEntry& entry : permissionTable()) {
        // Case-sensitive exact comparison, so "Sell" or " sell" gives nullopt. The first matching
        // entry wins.
        if (entry.code == code)
            return entry.permission;
    }
    return std::nullopt;
}

} // namespace vildo
