// What the administration screens read: the actor as stored now, the audit log in pages, backup checks.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/period.h"
#include "core/pin_digest.h"
#include "data/db/records.h"
#include "data/repositories/record_columns.h"

namespace vildo {

// Looks the actor up again in employees rather than trusting the name AuditLog holds. No actor, or
// one since archived or removed, gives nullopt.
std::optional<Employee> VildoRepository::loggedInEmployee()
{
    const auto actor = m_auditService.actorId();
    if (!actor)
        return std::nullopt;
    return db::selectRecord<Employee>(_db(),
                                      QStringLiteral("SELECT ") + columns::employee +
                                          QStringLiteral(" FROM employees WHERE id = ? AND archived = 0"),
                                      {*actor});
}

// Checks the PIN against the digest stored for the current actor. There is no cached copy, so a
// PIN changed elsewhere takes effect at once.
bool VildoRepository::loggedInWithPin(const QString& pin)
{
    const auto actor = m_auditService.actorId();
    if (!actor)
        return false;
    // An archived or vanished actor yields no row, so the QVariant is invalid and verify is never
    // reached.
    const QVariant stored =
        _db().scalar(QStringLiteral("SELECT pin FROM employees WHERE id = ? AND archived = 0"), {*actor});
    return stored.isValid() && pin_digest::verify(pin, stored.toString());
}

QList<AuditEntry> VildoRepository::auditPage(const AuditQuery& query)
{
    // The permission is checked before the audit log is read at all.
    _requirePermission(Permission::manageSettings);
    return m_auditService.page(query);
}

QList<Employee> VildoRepository::allEmployees()
{
    // Archived employees are listed too, unlike the two lookups above. The id breaks ties between
    // equal names, so the order stays stable.
    return db::selectRecords<Employee>(
        _db(), QStringLiteral("SELECT ") + columns::employee +
                   QStringLiteral(" FROM employees ORDER BY name COLLATE CASEFOLD, id"));
}

int VildoRepository::verifyBackup(const QString& path)
{
    // The permission is checked before the backup file is opened.
    _requirePermission(Permission::manageSettings);
    return m_databaseService.verifyBackup(path);
}

std::optional<RestoreRecord> VildoRepository::lastRestore()
{
    // The table exists only once something has been restored into this database.
    if (!_db()
             .scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                     {QStringLiteral("restore_log")})
             .isValid())
        return std::nullopt;
    // Only the newest row by id is read, so an earlier restore never shows here.
    const auto rows = _db().select(QStringLiteral(
        "SELECT at, source, source_version, safety_copy FROM restore_log ORDER BY id DESC LIMIT 1"));
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantMap& row = rows.first();
    return RestoreRecord{_dateTime(row.value(QStringLiteral("at"))),
                         row.value(QStringLiteral("source")).toString(),
                         row.value(QStringLiteral("source_version")).toInt(),
                         row.value(QStringLiteral("safety_copy")).toString()};
}

} // namespace vildo
