#pragma once

// Domain layer: the audit log's records — the fixed actions with their titles, a row as read back and what
// an operation writes beside the action. The rows are appended and read by the repository's audit log.

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace vildo {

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
inline const QString documentChanged = QStringLiteral("document.changed");
inline const QString documentDeleted = QStringLiteral("document.deleted");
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

    static AuditEntry fromMap(const QVariantMap& row);
    // "old → new", or whichever of the two is set.
    QString change() const;
    QString title() const { return AuditAction::title(action); }
};

// What an audit row says beside its action and entity.
struct AuditDetails
{
    std::optional<qint64> entityId = {};
    QString oldValue = {};
    QString newValue = {};
    QString reason = {};
    std::optional<qint64> documentId = {};
};

} // namespace vildo
