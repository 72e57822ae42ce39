#pragma once

#include "core/app_clock.h"
#include "data/services/database_service.h"
#include "domain/audit/audit.h"
#include "domain/org/store.h"
#include "domain/stock/costing.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vildo {

// Settings to save, in the order they are written (and audited).
using SettingValues = QList<QPair<QString, QString>>;

// The one class through which the state holders and the services read and change data.
// Every business operation runs in one transaction and leaves its audit rows.
// Rights are checked here, against the logged-in employee as the database has him now.
class VildoRepository
{
public:
    explicit VildoRepository(DatabaseService& databaseService,
                             std::shared_ptr<const AppClock> clock = std::make_shared<AppClock>());
    VildoRepository(const VildoRepository&) = delete;
    VildoRepository& operator=(const VildoRepository&) = delete;

    DatabaseService& databaseService() { return m_databaseService; }
    AuditService& auditService() { return m_auditService; }
    CostingService& costingService() { return m_costingService; }
    const AppClock& clock() const { return *m_clock; }

    // --- Actor
    void clearActor();

    // --- Settings
    QMap<QString, QString> getSettings();
    // One transaction; one audit row per key whose value changed.
    void saveSettings(const SettingValues& values);
    // The program's own bookkeeping (report delivery marks, the login lock-out); needs no person's right
    // and cannot touch any other key.
    void saveBookkeepingSetting(const QString& key, const QString& value);
    static const QStringList& bookkeepingKeys();

    // --- Stores and warehouses
    qint64 currentStoreId();
    void setCurrentStoreId(qint64 id);
    Store currentStore();
    qint64 currentWarehouseId();
    QList<Store> listStores();
    std::optional<Store> storeById(qint64 id);
    Store saveStore(std::optional<qint64> id, const QString& name, const QString& address);
    QList<Warehouse> listWarehouses(std::optional<qint64> storeId = std::nullopt);
    Warehouse saveWarehouse(const QString& name, qint64 storeId);

    // --- Backups
    QString createBackup();
    RestoreReport restoreBackup(const QString& path);
    QList<BackupFile> listBackups() const;
    std::optional<QDateTime> lastBackupAt() const;

private:
    db::Connection& _db() { return m_databaseService.connection(); }

    // Fails with "Недостаточно прав для этого действия" unless the logged-in employee, read afresh,
    // is active and holds the code; administrators hold every code.
    void _requirePermission(const QString& code);
    void _requireAdministrator();

    void _writeSetting(const QString& key, const QString& value);
    QDateTime _dateTime(const QVariant& value) const;
    QString _todayStamp() const;

    DatabaseService& m_databaseService;
    std::shared_ptr<const AppClock> m_clock;
    AuditService m_auditService;
    CostingService m_costingService;
};

} // namespace vildo
