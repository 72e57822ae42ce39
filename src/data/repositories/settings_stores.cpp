// Settings, the current store and warehouse, stores, warehouses and backups.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "data/db/records.h"
#include "data/repositories/record_columns.h"

namespace vildo {

namespace {

// The prompt thrown by both saveStore and saveWarehouse when a name is blank after trimming.
const QString enterName = QStringLiteral("Введите название");

} // namespace

// The setting writes and their audit rows run inside one transaction. Each change returned by save
// becomes one settingsChanged audit row for "settings".
void VildoRepository::_saveSettings(const std::function<QList<SettingsStore::Change>()>& save)
{
    m_databaseService.transaction([&] {
        for (const SettingsStore::Change& change : save())
            m_auditService.record(AuditAction::settingsChanged, QStringLiteral("settings"),
                                  {.oldValue = change.oldText, .newValue = change.newText});
    });
}

ShopRequisites VildoRepository::shopRequisites()
{
    return m_settings.shopRequisites();
}

void VildoRepository::saveShopRequisites(const ShopRequisites& requisites)
{
    _saveSettings([&] {
        // Saving requisites requires manageSettings, which is checked only if some field actually
        // differs.
        return m_settings.save(requisites, [this] { _requirePermission(Permission::manageSettings); });
    });
}

ScaleBarcodeSettings VildoRepository::scaleBarcodeSettings()
{
    return m_settings.scaleBarcodeSettings();
}

QList<ScaleTemplate> VildoRepository::scaleTemplates()
{
    // Only the parsed templates are returned; unreadable lines have already been left out by the
    // store.
    return m_settings.scaleBarcodeSettings().templates;
}

void VildoRepository::saveScaleBarcodeSettings(const ScaleBarcodeSettings& scales)
{
    _saveSettings(
        [&] { return m_settings.save(scales, [this] { _requirePermission(Permission::manageSettings); }); });
}

PrinterSettings VildoRepository::printerSettings()
{
    return m_settings.printerSettings();
}

void VildoRepository::savePrinterSettings(const PrinterSettings& printer)
{
    _saveSettings(
        [&] { return m_settings.save(printer, [this] { _requirePermission(Permission::manageSettings); }); });
}

LabelTemplate VildoRepository::labelTemplate()
{
    return m_settings.labelTemplate();
}

void VildoRepository::saveLabelTemplate(const LabelTemplate& labels)
{
    // Kept by whoever prints labels, as well as by whoever keeps the settings.
    _saveSettings([&] {
        // Users who can print labels pass without further checks. Anyone else needs
        // manageSettings.
        return m_settings.save(labels, [this] {
            if (!_requireLoggedIn().can(Permission::printLabels))
                _requirePermission(Permission::manageSettings);
        });
    });
}

ReportMailSettings VildoRepository::reportMailSettings()
{
    return m_settings.reportMailSettings();
}

void VildoRepository::saveReportMailSettings(const ReportMailSettings& mail, const QString& newPassword,
                                             const QString& newToken)
{
    // The mail settings, password and token all share one authorize lambda and one transaction, so
    // their audit rows are written together.
    _saveSettings([&] {
        const auto authorize = [this] { _requirePermission(Permission::manageSettings); };
        QList<SettingsStore::Change> changes = m_settings.save(mail, authorize);
        // A blank password or token after trimming means "keep the current one". The password is
        // then stored untrimmed, while the token is stored trimmed.
        if (!newPassword.trimmed().isEmpty())
            changes += m_settings.saveReportMailPassword(newPassword, authorize);
        if (!newToken.trimmed().isEmpty())
            changes += m_settings.saveReportMailToken(newToken.trimmed(), authorize);
        return changes;
    });
}

CostingMethod VildoRepository::costingMethod()
{
    return m_settings.costingMethod();
}

void VildoRepository::setCostingMethod(CostingMethod method)
{
    // The costing method needs an administrator, not just manageSettings.
    _saveSettings([&] { return m_settings.saveCostingMethod(method, [this] { _requireAdministrator(); }); });
}

ReportMailBookkeeping VildoRepository::reportMailBookkeeping()
{
    return m_settings.reportMailBookkeeping();
}

// Bookkeeping writes like this one and the error and retry ones below run without a transaction,
// rights check or audit row.
void VildoRepository::recordReportMailAttempt(const QDateTime& at)
{
    m_settings.saveReportMailAttempt(at);
}

void VildoRepository::recordReportMailError(const QString& error)
{
    m_settings.saveReportMailError(error);
}

void VildoRepository::recordReportMailSent(const QDateTime& at, const std::optional<QString>& period)
{
    // A transaction makes the period, sent stamp, error clear and back-off reset land together.
    m_databaseService.transaction([&] { m_settings.saveReportMailSent(at, period); });
}

QString VildoRepository::reportMailToken(SecretReader)
{
    return m_settings.reportMailToken();
}

QString VildoRepository::reportMailPassword(SecretReader)
{
    return m_settings.reportMailPassword();
}

void VildoRepository::recordReportMailRetry(const QString& period, int failures, const QDateTime& at)
{
    m_settings.saveReportMailRetry(period, failures, at);
}

void VildoRepository::saveReportMailToken(const QString& token)
{
    _saveSettings([&] {
        return m_settings.saveReportMailToken(token,
                                              [this] { _requirePermission(Permission::manageSettings); });
    });
}

// Falls back to store 1 when no id is stored, when the id is unreadable, or when it names a
// missing or archived store.
qint64 VildoRepository::currentStoreId()
{
    const std::optional<qint64> id = m_settings.currentStoreId();
    if (id &&
        _db().scalar(QStringLiteral("SELECT 1 FROM stores WHERE id = ? AND archived = 0"), {*id}).isValid())
        return *id;
    return 1;
}

// A remembered till is reused only while it exists and is not archived. Otherwise a new till is
// created in the current store. COUNT(*) includes archived tills, so a store with two tills of any
// kind gets "Касса 3". The result is cached in m_cashRegisterId.
qint64 VildoRepository::useCashRegister(std::optional<qint64> remembered)
{
    m_cashRegisterId = m_databaseService.transaction([&]() -> qint64 {
        if (remembered &&
            _db()
                .scalar(QStringLiteral("SELECT 1 FROM cash_registers WHERE id = ? AND archived = 0"),
                        {*remembered})
                .isValid())
            return *remembered;
        const qint64 storeId = currentStoreId();
        const qint64 count =
            _db()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM cash_registers WHERE store_id = ?"), {storeId})
                .toLongLong();
        _db().run(QStringLiteral("INSERT INTO cash_registers (store_id, name) VALUES (?, ?)"),
                  {storeId, QStringLiteral("Касса %1").arg(count + 1)});
        return _db().lastInsertId();
    });
    return m_cashRegisterId;
}

void VildoRepository::setCurrentStoreId(qint64 id)
{
    // The comparison uses the effective id, with its fallback to 1. Setting 1 while the stored id
    // is invalid therefore returns early and writes nothing.
    const qint64 old = currentStoreId();
    if (id == old)
        return;
    // Checked before the transaction, and checked again by the save's own authorize.
    _requireAdministrator();
    m_databaseService.transaction([&] {
        _saveSettings([&] { return m_settings.saveCurrentStoreId(id, [this] { _requireAdministrator(); }); });
        // This audit row is recorded even when the stored text already equalled the id and the
        // settings save logged nothing.
        m_auditService.record(AuditAction::settingsChanged, QStringLiteral("store"),
                              {.entityId = id,
                               .oldValue = QStringLiteral("точка %1").arg(old),
                               .newValue = QStringLiteral("точка %1").arg(id)});
    });
}

Store VildoRepository::currentStore()
{
    // Store::fixed() is used when the current id has no row in stores.
    return storeById(currentStoreId()).value_or(Store::fixed());
}

qint64 VildoRepository::currentWarehouseId()
{
    const auto warehouses = listWarehouses(currentStoreId());
    // The default warehouse comes first because of listWarehouses' ordering. When the store has no
    // active warehouse, 1 is returned.
    return warehouses.isEmpty() ? 1 : warehouses.first().id();
}

QList<Store> VildoRepository::listStores()
{
    // Archived stores are excluded, unlike storeById, which finds them too.
    return db::selectRecords<Store>(
        _db(), QStringLiteral("SELECT ") + columns::store +
                   QStringLiteral(" FROM stores WHERE archived = 0 ORDER BY name COLLATE CASEFOLD"));
}

std::optional<Store> VildoRepository::storeById(qint64 id)
{
    return db::selectRecord<Store>(
        _db(), QStringLiteral("SELECT ") + columns::store + QStringLiteral(" FROM stores WHERE id = ?"),
        {id});
}

Store VildoRepository::saveStore(std::optional<qint64> id, const QString& name, const QString& address)
{
    // A blank name is rejected before the administrator check.
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        throw UserError(enterName);
    _requireAdministrator();
    // A new store comes with its warehouse and till, or not at all.
    const qint64 storeId = m_databaseService.transaction([&]() -> qint64 {
        // Updating an id with no row changes nothing. The read-back after the transaction then
        // fails with "Точка не найдена".
        if (id) {
            _db().run(QStringLiteral("UPDATE stores SET name = ?, address = ? WHERE id = ?"),
                      {trimmedName, address.trimmed(), *id});
            return *id;
        }
        // The organization is fixed at 1. The warehouse and till inserts below share the
        // transaction with the store insert.
        _db().run(QStringLiteral("INSERT INTO stores (organization_id, name, address) VALUES (1, ?, ?)"),
                  {trimmedName, address.trimmed()});
        const qint64 newId = _db().lastInsertId();
        // The new warehouse is the default one, and the first till is numbered 1, matching the
        // count+1 naming in useCashRegister.
        _db().run(QStringLiteral("INSERT INTO warehouses (store_id, name, is_default) VALUES (?, ?, 1)"),
                  {newId, QStringLiteral("Основной склад")});
        _db().run(QStringLiteral("INSERT INTO cash_registers (store_id, name) VALUES (?, ?)"),
                  {newId, QStringLiteral("Касса 1")});
        return newId;
    });
    // The store is read back after the transaction has finished.
    const auto saved = storeById(storeId);
    if (!saved)
        throw UserError(QStringLiteral("Точка не найдена"));
    return *saved;
}

QList<Warehouse> VildoRepository::listWarehouses(std::optional<qint64> storeId)
{
    QString sql = QStringLiteral("SELECT ") + columns::warehouse +
                  QStringLiteral(" FROM warehouses WHERE archived = 0");
    QVariantList params;
    // Without a storeId, warehouses of every store are listed.
    if (storeId) {
        sql += QStringLiteral(" AND store_id = ?");
        params << *storeId;
    }
    // The default warehouse sorts first, then the rest by case-folded name.
    sql += QStringLiteral(" ORDER BY is_default DESC, name COLLATE CASEFOLD");
    return db::selectRecords<Warehouse>(_db(), sql, params);
}

Warehouse VildoRepository::saveWarehouse(const QString& name, qint64 storeId)
{
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        throw UserError(enterName);
    _requireAdministrator();
    // Added as a non-default warehouse, outside any transaction here. It is then read back by the
    // id this insert produced.
    _db().run(QStringLiteral("INSERT INTO warehouses (store_id, name, is_default) VALUES (?, ?, 0)"),
              {storeId, trimmedName});
    return *db::selectRecord<Warehouse>(_db(),
                                        QStringLiteral("SELECT ") + columns::warehouse +
                                            QStringLiteral(" FROM warehouses WHERE id = ?"),
                                        {_db().lastInsertId()});
}

QString VildoRepository::createBackup()
{
    // Needs manageSettings, and the audit row records the path of the new copy.
    _requirePermission(Permission::manageSettings);
    const QString path = m_databaseService.createBackup();
    m_auditService.record(AuditAction::backupCreated, QStringLiteral("backup"), {.newValue = path});
    return path;
}

RestoreReport VildoRepository::restoreBackup(const QString& path)
{
    // Restoring needs an administrator, which is stricter than the manageSettings right needed to
    // create a copy.
    _requireAdministrator();
    const RestoreReport report = m_databaseService.restore(path);
    // Lands in the restored database: the connection was replaced.
    m_auditService.record(
        AuditAction::backupRestored, QStringLiteral("backup"),
        {.newValue = path, .reason = QStringLiteral("Копия текущей базы: ") + report.safetyCopyPath});
    return report;
}

QList<BackupFile> VildoRepository::listBackups() const
{
    return m_databaseService.listBackups();
}

std::optional<QDateTime> VildoRepository::lastBackupAt() const
{
    return m_databaseService.lastBackupAt();
}

} // namespace vildo
