/*
 * Maps stored permission codes to the title and subtitle shown to people, kept in a static list
 * built on its first call. permissionTitle scans that list and returns a code's title. A code
 * whose entry has an empty title is not offered in the employee dialog, because offeredInDialog
 * reports false for it.
 */
#include "domain/models/permission_titles.h"

namespace vildo {

const QList<PermissionTitle>& permissionTitles()
{
    // The first eleven codes, sell through manage_settings, carry titles. The last six have an
    // empty title and subtitle, so offeredInDialog() is false for them.
    static const QList<PermissionTitle> table{
        {QStringLiteral("sell"), QStringLiteral("Касса и продажи"), QStringLiteral("Базовое право продавца")},
        {QStringLiteral("returns"), QStringLiteral("Возврат продаж"),
         QStringLiteral("Возвращает товар и деньги покупателю")},
        {QStringLiteral("cash"), QStringLiteral("Внесение и инкассация"),
         QStringLiteral("Работа с наличными вне продажи")},
        {QStringLiteral("view_costs"), QStringLiteral("Закупочные цены и прибыль"),
         QStringLiteral("Показывает себестоимость и маржу")},
        {QStringLiteral("edit_products"), QStringLiteral("Редактирование товаров"), {}},
        {QStringLiteral("stock_documents"), QStringLiteral("Складские документы"),
         QStringLiteral("Поступления, списания и инвентаризации")},
        {QStringLiteral("view_reports"), QStringLiteral("Просмотр отчётов"), {}},
        {QStringLiteral("send_reports"), QStringLiteral("Отправка и печать отчётов"), {}},
        {QStringLiteral("print_labels"), QStringLiteral("Печать QR-этикеток"), {}},
        {QStringLiteral("manage_employees"), QStringLiteral("Управление сотрудниками"), {}},
        {QStringLiteral("manage_settings"), QStringLiteral("Настройки магазина"), {}},
        {QStringLiteral("manage_expenses"), {}, {}},
        {QStringLiteral("view_profit"), {}, {}},
        {QStringLiteral("view_taxes"), {}, {}},
        {QStringLiteral("give_discount"), {}, {}},
        {QStringLiteral("manage_suppliers"), {}, {}},
        {QStringLiteral("manage_customers"), {}, {}},
    };
    return table;
}

QString permissionTitle(const QString& code)
{
    for (const PermissionTitle& entry : permissionTitles()) {
        // Linear scan with exact comparison; the first matching entry wins.
        if (entry.code == code)
            return entry.title;
    }
    // An unknown or empty code returns the same empty string as a known code without a title.
    // Callers cannot tell those two cases apart from this result.
    return {};
}

} // namespace vildo
