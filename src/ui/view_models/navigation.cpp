/*
 * Builds the shell's navigation list from a fixed table of rules, each pairing a destination with
 * a test on the employee and the customers switch. The table is built once and shared by every
 * call. destinationsFor keeps the destinations whose test passes, so the result follows the
 * table's order and holds at most twelve entries.
 */
#include "ui/view_models/navigation.h"

#include <functional>

namespace vildo {

namespace {

struct Rule
{
    Destination destination;
    // Decides visibility from the employee's rights. Only the customers rule reads the second
    // argument; every other rule ignores it.
    std::function<bool(const Employee&, bool customersEnabled)> shown;
};

const QList<Rule>& rules()
{
    // A function-local static, built on the first call and reused afterwards. Its order is the
    // order the shell shows.
    static const QList<Rule> all = {
        {{QStringLiteral("dashboard"), QStringLiteral("Сводка"), QStringLiteral("dashboard")},
         [](const Employee& e, bool) { return e.isAdmin() || e.can(Permission::viewReports); }},
        {{QStringLiteral("pos"), QStringLiteral("Касса"), QStringLiteral("point_of_sale")},
         [](const Employee& e, bool) { return e.can(Permission::sell); }},
        {{QStringLiteral("products"), QStringLiteral("Товары"), QStringLiteral("inventory_2")},
         [](const Employee& e, bool) {
             // Admins get this page even without editProducts or printLabels, and an employee who
             // may only print labels gets it too.
             return e.isAdmin() || e.can(Permission::editProducts) || e.can(Permission::printLabels);
         }},
        {{QStringLiteral("documents"), QStringLiteral("Склад"), QStringLiteral("description")},
         [](const Employee& e, bool) { return e.can(Permission::stockDocuments); }},
        {{QStringLiteral("stock"), QStringLiteral("Остатки"), QStringLiteral("warehouse")},
         [](const Employee& e, bool) {
             // Either right opens the stock page, so an employee with only viewReports sees stock
             // but not the documents page.
             return e.can(Permission::stockDocuments) || e.can(Permission::viewReports);
         }},
        {{QStringLiteral("suppliers"), QStringLiteral("Поставщики"), QStringLiteral("local_shipping")},
         [](const Employee& e, bool) { return e.can(Permission::manageSuppliers); }},
        {{QStringLiteral("customers"), QStringLiteral("Покупатели"), QStringLiteral("people")},
         [](const Employee& e, bool customersEnabled) {
             // Both conditions must hold: with customers switched off, no employee sees this page,
             // whatever rights they have.
             return customersEnabled && e.can(Permission::manageCustomers);
         }},
        {{QStringLiteral("finance"), QStringLiteral("Деньги"), QStringLiteral("savings")},
         [](const Employee& e, bool) {
             return e.can(Permission::manageExpenses) || e.can(Permission::viewProfit);
         }},
        {{QStringLiteral("reports"), QStringLiteral("Отчёты"), QStringLiteral("bar_chart")},
         [](const Employee& e, bool) { return e.can(Permission::viewReports); }},
        {{QStringLiteral("taxes"), QStringLiteral("Налоги"), QStringLiteral("receipt_long")},
         [](const Employee& e, bool) { return e.can(Permission::viewTaxes); }},
        {{QStringLiteral("employees"), QStringLiteral("Сотрудники"), QStringLiteral("badge")},
         [](const Employee& e, bool) { return e.can(Permission::manageEmployees); }},
        {{QStringLiteral("settings"), QStringLiteral("Настройки"), QStringLiteral("settings")},
         [](const Employee& e, bool) { return e.can(Permission::manageSettings); }},
    };
    return all;
}

} // namespace

// Example: a non-admin employee whose only right is sell gets a single destination, "pos".
QList<Destination> destinationsFor(const Employee& employee, bool customersEnabled)
{
    QList<Destination> shown;
    for (const Rule& rule : rules()) {
        // Rules are tested in table order, so the result keeps that order.
        if (rule.shown(employee, customersEnabled))
            shown.append(rule.destination);
    }
    return shown;
}

} // namespace vildo
