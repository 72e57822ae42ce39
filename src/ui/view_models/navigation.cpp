#include "ui/view_models/navigation.h"

#include <functional>

namespace vildo {

namespace {

struct Rule
{
    Destination destination;
    std::function<bool(const Employee&, bool customersEnabled)> shown;
};

bool can(const Employee& e, const char* code)
{
    return e.can(QString::fromLatin1(code));
}

const QList<Rule>& rules()
{
    static const QList<Rule> all = {
        {{QStringLiteral("dashboard"), QStringLiteral("Сводка"), QStringLiteral("dashboard")},
         [](const Employee& e, bool) { return e.isAdmin() || can(e, "view_reports"); }},
        {{QStringLiteral("pos"), QStringLiteral("Касса"), QStringLiteral("point_of_sale")},
         [](const Employee& e, bool) { return can(e, "sell"); }},
        {{QStringLiteral("products"), QStringLiteral("Товары"), QStringLiteral("inventory_2")},
         [](const Employee& e, bool) {
             return e.isAdmin() || can(e, "edit_products") || can(e, "print_labels");
         }},
        {{QStringLiteral("documents"), QStringLiteral("Склад"), QStringLiteral("description")},
         [](const Employee& e, bool) { return can(e, "stock_documents"); }},
        {{QStringLiteral("stock"), QStringLiteral("Остатки"), QStringLiteral("warehouse")},
         [](const Employee& e, bool) { return can(e, "stock_documents") || can(e, "view_reports"); }},
        {{QStringLiteral("suppliers"), QStringLiteral("Поставщики"), QStringLiteral("local_shipping")},
         [](const Employee& e, bool) { return can(e, "manage_suppliers"); }},
        {{QStringLiteral("customers"), QStringLiteral("Покупатели"), QStringLiteral("people")},
         [](const Employee& e, bool customersEnabled) {
             return customersEnabled && can(e, "manage_customers");
         }},
        {{QStringLiteral("finance"), QStringLiteral("Деньги"), QStringLiteral("savings")},
         [](const Employee& e, bool) { return can(e, "manage_expenses") || can(e, "view_profit"); }},
        {{QStringLiteral("reports"), QStringLiteral("Отчёты"), QStringLiteral("bar_chart")},
         [](const Employee& e, bool) { return can(e, "view_reports"); }},
        {{QStringLiteral("taxes"), QStringLiteral("Налоги"), QStringLiteral("receipt_long")},
         [](const Employee& e, bool) { return can(e, "view_taxes"); }},
        {{QStringLiteral("employees"), QStringLiteral("Сотрудники"), QStringLiteral("badge")},
         [](const Employee& e, bool) { return can(e, "manage_employees"); }},
        {{QStringLiteral("settings"), QStringLiteral("Настройки"), QStringLiteral("settings")},
         [](const Employee& e, bool) { return can(e, "manage_settings"); }},
    };
    return all;
}

} // namespace

QList<Destination> destinationsFor(const Employee& employee, bool customersEnabled)
{
    QList<Destination> shown;
    for (const Rule& rule : rules()) {
        if (rule.shown(employee, customersEnabled))
            shown.append(rule.destination);
    }
    return shown;
}

} // namespace vildo
