/*
 * Maps the stored audit action codes to Russian display titles and turns one audit_log row, read
 * as a column map, into an AuditEntry. Each column is read through CheckedRow::required. NULL
 * columns become empty text or an absent entity id, so display code never handles null variants.
 */
#include "domain/audit/audit.h"

#include "core/checked_row.h"
#include "core/period.h"

#include <QHash>

namespace vildo {

QString AuditAction::title(const QString& action)
{
    // A function-local static, so the table is built once on first use and then shared by every
    // call.
    static const QHash<QString, QString> titles = {
        {login, QStringLiteral("Вход в программу")},
        {productCreated, QStringLiteral("Создан товар")},
        {productChanged, QStringLiteral("Изменён товар")},
        {productArchived, QStringLiteral("Товар в архив")},
        {productRestored, QStringLiteral("Товар возвращён из архива")},
        {productDeleted, QStringLiteral("Товар удалён")},
        {productPrice, QStringLiteral("Изменена цена")},
        {productCost, QStringLiteral("Изменена закупка")},
        {documentCreated, QStringLiteral("Создан документ")},
        {documentPosted, QStringLiteral("Документ проведён")},
        {documentCancelled, QStringLiteral("Документ отменён")},
        {documentChanged, QStringLiteral("Черновик изменён")},
        {documentDeleted, QStringLiteral("Черновик удалён")},
        {saleCreated, QStringLiteral("Продажа")},
        {saleReturned, QStringLiteral("Возврат")},
        {saleVoided, QStringLiteral("Сторнирование продажи")},
        {cashMoved, QStringLiteral("Операция с наличными")},
        {shiftOpened, QStringLiteral("Смена открыта")},
        {shiftClosed, QStringLiteral("Смена закрыта")},
        {employeeChanged, QStringLiteral("Изменён сотрудник")},
        {employeePermissions, QStringLiteral("Изменены права")},
        {settingsChanged, QStringLiteral("Изменены настройки")},
        {backupCreated, QStringLiteral("Создана резервная копия")},
        {backupRestored, QStringLiteral("Восстановлена резервная копия")},
        {dataExported, QStringLiteral("Выгрузка данных")},
        {stockReconciled, QStringLiteral("Сверка остатка")},
        {supplierPayment, QStringLiteral("Расчёты с поставщиком")},
        {expenseRecorded, QStringLiteral("Расход магазина")},
        {saleDiscount, QStringLiteral("Скидка в чеке")},
        {customerPayment, QStringLiteral("Расчёты с покупателем")},
        {saleCredit, QStringLiteral("Продажа в долг")},
    };
    // A code missing from the table is shown as itself, so "x.y" is titled "x.y".
    return titles.value(action, action);
}

namespace {

// Reads a required column and maps SQL NULL to an empty QString, so a NULL old or new value shows
// as nothing.
QString text(const CheckedRow& row, const char* column)
{
    const QVariant value = row.required(QString::fromLatin1(column));
    return value.isNull() ? QString() : value.toString();
}

// Both a NULL and an invalid variant give no id, so a row without an entity keeps entityId empty
// rather than 0.
std::optional<qint64> optionalId(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    return value.toLongLong();
}

} // namespace

AuditEntry AuditEntry::fromMap(const QVariantMap& map)
{
    const CheckedRow row(map);
    AuditEntry entry;
    entry.id = row.required(QStringLiteral("id")).toLongLong();
    // If the timestamp cannot be parsed, the entry shows the current time instead of failing the
    // whole row.
    entry.at = Period::parseSql(row.required(QStringLiteral("at"))).value_or(QDateTime::currentDateTime());
    entry.employeeName = text(row, "employee_name");
    entry.action = text(row, "action");
    entry.entity = text(row, "entity");
    entry.entityId = optionalId(row.required(QStringLiteral("entity_id")));
    entry.oldValue = text(row, "old_value");
    entry.newValue = text(row, "new_value");
    entry.reason = text(row, "reason");
    return entry;
}

// An empty side is dropped: old "10" with new "" gives "10". Both empty gives an empty string. Old
// "10" with new "12" gives "10 → 12".
QString AuditEntry::change() const
{
    if (oldValue.isEmpty())
        return newValue;
    if (newValue.isEmpty())
        return oldValue;
    return oldValue + QStringLiteral(" → ") + newValue;
}

} // namespace vildo
