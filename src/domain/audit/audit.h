#pragma once

#include "core/app_clock.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace vildo {

namespace db {
class Connection;
}

// The fixed action texts stored in audit_log.action, with their Russian titles.
namespace AuditAction {
inline const QString login = QStringLiteral("login");
inline const QString productCreated = QStringLiteral("product.created");
inline const QString productChanged = QStringLiteral("product.changed");
inline const QString productArchived = QStringLiteral("product.archived");
inline const QString productRestored = QStringLiteral("product.restored");
inline const QString productDeleted = QStringLiteral("product.deleted");
inline const QString productPrice = QStringLiteral("product.price");
inline const QString productCost = QStringLiteral("product.cost");
inline const QString documentCreated = QStringLiteral("document.created");
inline const QString documentPosted = QStringLiteral("document.posted");
inline const QString documentCancelled = QStringLiteral("document.cancelled");
inline const QString saleCreated = QStringLiteral("sale.created");
inline const QString saleReturned = QStringLiteral("sale.returned");
inline const QString saleVoided = QStringLiteral("sale.voided");
inline const QString cashMoved = QStringLiteral("cash.moved");
inline const QString shiftOpened = QStringLiteral("shift.opened");
inline const QString shiftClosed = QStringLiteral("shift.closed");
inline const QString employeeChanged = QStringLiteral("employee.changed");
inline const QString employeePermissions = QStringLiteral("employee.permissions");
inline const QString settingsChanged = QStringLiteral("settings.changed");
inline const QString backupCreated = QStringLiteral("backup.created");
inline const QString backupRestored = QStringLiteral("backup.restored");
inline const QString dataExported = QStringLiteral("data.exported");
inline const QString stockReconciled = QStringLiteral("stock.reconciled");
inline const QString supplierPayment = QStringLiteral("supplier.payment");
inline const QString expenseRecorded = QStringLiteral("expense.recorded");
inline const QString saleDiscount = QStringLiteral("sale.discount");
inline const QString customerPayment = QStringLiteral("customer.payment");
inline const QString saleCredit = QStringLiteral("sale.credit");

// The Russian title of an action; an unknown text is its own title.
QString title(const QString& action);
} // namespace AuditAction

// One audit row as read back for display.
struct AuditEntry
{
    qint64 id = 0;
    QDateTime at;
    QString employeeName;
    QString action;
    QString entity;
    std::optional<qint64> entityId;
    QString oldValue;
    QString newValue;
    QString reason;

    // What fromMap reads, for every query that feeds it.
    static inline const QString columns =
        QStringLiteral("id, at, employee_name, action, entity, entity_id, old_value, new_value, reason");

    static AuditEntry fromMap(const QVariantMap& row);
    // "old → new", or whichever of the two is set.
    QString change() const;
    QString title() const { return AuditAction::title(action); }
};

struct AuditDetails
{
    std::optional<qint64> entityId = {};
    QString oldValue = {};
    QString newValue = {};
    QString reason = {};
    std::optional<qint64> documentId = {};
};

// Appends rows to the append-only audit_log and lists them. The connection is asked for at
// every use, so after a restore the rows go to the restored database.
class AuditService
{
public:
    using DatabaseAccessor = std::function<db::Connection&()>;
    static constexpr int listLimit = 300;

    // Rows are stamped with the program's clock, the same one every reader of "today" uses.
    AuditService(DatabaseAccessor database, std::shared_ptr<const AppClock> clock,
                 QString device = defaultDevice());
    static QString defaultDevice();

    void setActor(std::optional<qint64> id = std::nullopt, const QString& name = {});
    std::optional<qint64> actorId() const { return m_actorId; }
    QString actorName() const { return m_actorName; }
    QString device() const { return m_device; }

    // Belongs to the caller's transaction when there is one; a failing insert propagates.
    void record(const QString& action, const QString& entity, const AuditDetails& details = {});
    // Newest first, at most listLimit rows; an empty action means every action.
    QList<AuditEntry> list(const QString& action = {}) const;

private:
    DatabaseAccessor m_database;
    std::shared_ptr<const AppClock> m_clock;
    QString m_device;
    std::optional<qint64> m_actorId;
    QString m_actorName;
};

} // namespace vildo
