// Settings, the current store and warehouse, stores, warehouses and backups.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "data/db/records.h"
#include "data/repositories/record_columns.h"

namespace vildo {

namespace {

const QString costingMethodKey = QStringLiteral("costing_method");
const QString currentStoreKey = QStringLiteral("current_store_id");
const QString enterName = QStringLiteral("Введите название");
const QString notPermitted = QStringLiteral("Недостаточно прав для этого действия");

// Written by the login alone (employees.cpp), never through a settings call.
bool isLockoutKey(const QString& key)
{
    return key == QLatin1String("login_failed_attempts") || key == QLatin1String("login_locked_until");
}

} // namespace

const QStringList& VildoRepository::bookkeepingKeys()
{
    static const QStringList keys = {
        QStringLiteral("report_email_last_period"),
        QStringLiteral("report_email_last_sent_at"),
        QStringLiteral("report_email_last_attempt_at"),
        QStringLiteral("report_email_last_error"),
    };
    return keys;
}

const QStringList& VildoRepository::secretKeys()
{
    static const QStringList keys = {QStringLiteral("report_email_token")};
    return keys;
}

QMap<QString, QString> VildoRepository::_allSettings()
{
    QMap<QString, QString> settings;
    for (const auto& row : _db().select(QStringLiteral("SELECT key, value FROM settings")))
        settings.insert(row.value(QStringLiteral("key")).toString(),
                        row.value(QStringLiteral("value")).toString());
    return settings;
}

QMap<QString, QString> VildoRepository::getSettings()
{
    QMap<QString, QString> settings = _allSettings();
    for (const QString& key : secretKeys())
        settings.remove(key);
    return settings;
}

QString VildoRepository::secretSetting(const QString& key, SecretReader)
{
    if (!secretKeys().contains(key))
        throw std::invalid_argument("not a secret setting: " + key.toStdString());
    return _db().scalar(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key}).toString();
}

void VildoRepository::_writeSetting(const QString& key, const QString& value)
{
    _db().run(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) "
                             "ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
              {key, value});
}

void VildoRepository::saveSettings(const SettingValues& values)
{
    m_databaseService.transaction([&] {
        const auto current = _allSettings();
        for (const auto& [key, value] : values) {
            if (isLockoutKey(key))
                throw UserError(notPermitted);
            const bool changed = !current.contains(key) || current.value(key) != value;
            if (!changed)
                continue;
            // The costing method changes what every later sale costs: administrators only. The label
            // template is kept by whoever prints labels.
            const bool labelKey = key.startsWith(QLatin1String("label_"));
            if (key == costingMethodKey || key == currentStoreKey)
                _requireAdministrator();
            else if (!(labelKey && _requireLoggedIn().can(Permission::printLabels)))
                _requirePermission(Permission::manageSettings);
            _writeSetting(key, value);
            // A secret is named in the log, never shown.
            const bool secret = secretKeys().contains(key);
            const QString hidden = QStringLiteral("•••");
            m_auditService.record(AuditAction::settingsChanged, QStringLiteral("settings"),
                                  {.oldValue = key + QStringLiteral(": ") + (secret ? hidden : current.value(key)),
                                   .newValue = key + QStringLiteral(": ") + (secret ? hidden : value)});
        }
    });
}

void VildoRepository::saveBookkeepingSetting(const QString& key, const QString& value)
{
    if (!bookkeepingKeys().contains(key))
        throw std::invalid_argument("not a bookkeeping setting: " + key.toStdString());
    _writeSetting(key, value);
}

void VildoRepository::saveBookkeepingSettings(const SettingValues& values)
{
    for (const auto& [key, value] : values) {
        if (!bookkeepingKeys().contains(key))
            throw std::invalid_argument("not a bookkeeping setting: " + key.toStdString());
    }
    m_databaseService.transaction([&] {
        for (const auto& [key, value] : values)
            _writeSetting(key, value);
    });
}

void VildoRepository::seedSecretSetting(const QString& key, const QString& value)
{
    if (!secretKeys().contains(key))
        throw std::invalid_argument("not a secret setting: " + key.toStdString());
    _db().run(QStringLiteral("INSERT OR IGNORE INTO settings (key, value) VALUES (?, ?)"), {key, value});
}

qint64 VildoRepository::currentStoreId()
{
    bool ok = false;
    const qint64 id =
        _db()
            .scalar(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {currentStoreKey})
            .toString()
            .toLongLong(&ok);
    if (ok &&
        _db().scalar(QStringLiteral("SELECT 1 FROM stores WHERE id = ? AND archived = 0"), {id}).isValid())
        return id;
    return 1;
}

void VildoRepository::setCurrentStoreId(qint64 id)
{
    const qint64 old = currentStoreId();
    if (id == old)
        return;
    _requireAdministrator();
    m_databaseService.transaction([&] {
        saveSettings({{currentStoreKey, QString::number(id)}});
        m_auditService.record(AuditAction::settingsChanged, QStringLiteral("store"),
                              {.entityId = id,
                               .oldValue = QStringLiteral("точка %1").arg(old),
                               .newValue = QStringLiteral("точка %1").arg(id)});
    });
}

Store VildoRepository::currentStore()
{
    return storeById(currentStoreId()).value_or(Store::fixed());
}

qint64 VildoRepository::currentWarehouseId()
{
    const auto warehouses = listWarehouses(currentStoreId());
    return warehouses.isEmpty() ? 1 : warehouses.first().id();
}

QList<Store> VildoRepository::listStores()
{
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
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        throw UserError(enterName);
    _requireAdministrator();
    // A new store comes with its warehouse and till, or not at all.
    const qint64 storeId = m_databaseService.transaction([&]() -> qint64 {
        if (id) {
            _db().run(QStringLiteral("UPDATE stores SET name = ?, address = ? WHERE id = ?"),
                      {trimmedName, address.trimmed(), *id});
            return *id;
        }
        _db().run(QStringLiteral("INSERT INTO stores (organization_id, name, address) VALUES (1, ?, ?)"),
                  {trimmedName, address.trimmed()});
        const qint64 newId = _db().lastInsertId();
        _db().run(QStringLiteral("INSERT INTO warehouses (store_id, name, is_default) VALUES (?, ?, 1)"),
                  {newId, QStringLiteral("Основной склад")});
        _db().run(QStringLiteral("INSERT INTO cash_registers (store_id, name) VALUES (?, ?)"),
                  {newId, QStringLiteral("Касса 1")});
        return newId;
    });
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
    if (storeId) {
        sql += QStringLiteral(" AND store_id = ?");
        params << *storeId;
    }
    sql += QStringLiteral(" ORDER BY is_default DESC, name COLLATE CASEFOLD");
    return db::selectRecords<Warehouse>(_db(), sql, params);
}

Warehouse VildoRepository::saveWarehouse(const QString& name, qint64 storeId)
{
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        throw UserError(enterName);
    _requireAdministrator();
    _db().run(QStringLiteral("INSERT INTO warehouses (store_id, name, is_default) VALUES (?, ?, 0)"),
              {storeId, trimmedName});
    return *db::selectRecord<Warehouse>(_db(),
                                        QStringLiteral("SELECT ") + columns::warehouse +
                                            QStringLiteral(" FROM warehouses WHERE id = ?"),
                                        {_db().lastInsertId()});
}

QString VildoRepository::createBackup()
{
    _requirePermission(Permission::manageSettings);
    const QString path = m_databaseService.createBackup();
    m_auditService.record(AuditAction::backupCreated, QStringLiteral("backup"), {.newValue = path});
    return path;
}

RestoreReport VildoRepository::restoreBackup(const QString& path)
{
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
