#include "data/repositories/audit_log.h"

#include "core/period.h"
#include "data/db/audit_chain_rows.h"
#include "data/db/records.h"
#include "data/db/sqlite.h"

#include <QStringList>
#include <QSysInfo>

#include <utility>

namespace vildo {

AuditLog::AuditLog(DatabaseAccessor database, std::shared_ptr<const AppClock> clock, QString device)
    : m_database(std::move(database)), m_clock(std::move(clock)), m_device(std::move(device))
{
}

QString AuditLog::defaultDevice()
{
    return QSysInfo::machineHostName();
}

void AuditLog::setActor(std::optional<qint64> id, const QString& name)
{
    m_actorId = id;
    m_actorName = name;
}

void AuditLog::record(const QString& action, const QString& entity, const AuditDetails& details)
{
    db::Connection& db = m_database();
    // The id is given here rather than by the engine, because the row's hash covers it; both are read and
    // written in the caller's transaction, on the program's one writing connection.
    const qint64 id = db::nextAuditId(db);
    const QVariantList values = {id,
                                 Period::formatForSql(m_clock->now()),
                                 db::nullable(m_actorId),
                                 m_actorName,
                                 action,
                                 entity,
                                 db::nullable(details.entityId),
                                 details.oldValue,
                                 details.newValue,
                                 details.reason,
                                 db::nullable(details.documentId),
                                 m_device};
    QVariantList row = values;
    row << QString::fromLatin1(db::nextAuditHash(db, values));
    db.run(QStringLiteral("INSERT INTO audit_log (id, at, employee_id, employee_name, action, entity, "
                          "entity_id, old_value, new_value, reason, document_id, device, chain_hash) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           row);
}

db::AuditChainOutcome AuditLog::checkChain() const
{
    return db::checkAuditChain(m_database());
}

QList<AuditEntry> AuditLog::list(const QString& action) const
{
    return page({.action = action, .limit = listLimit});
}

QList<AuditEntry> AuditLog::page(const AuditQuery& query) const
{
    QStringList conditions;
    QVariantList params;
    if (!query.action.isEmpty()) {
        conditions << QStringLiteral("action = ?");
        params << query.action;
    }
    if (query.employeeId) {
        conditions << QStringLiteral("employee_id = ?");
        params << *query.employeeId;
    }
    // Local days become UTC bounds: a shop east of UTC starts its day on the previous UTC date.
    if (query.from.isValid()) {
        conditions << QStringLiteral("at >= ?");
        params << Period::day(query.from.startOfDay()).sqlStart();
    }
    if (query.to.isValid()) {
        conditions << QStringLiteral("at < ?");
        params << Period::day(query.to.startOfDay()).sqlEnd();
    }
    if (query.beforeId) {
        conditions << QStringLiteral("id < ?");
        params << *query.beforeId;
    }
    // No time range needed: the newest rows by id, so the engine stops after the limit instead of sorting
    // the log.
    QString sql = QStringLiteral("SELECT ") + entryColumns + QStringLiteral(" FROM audit_log");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY id DESC LIMIT ?");
    params << qMax(1, query.limit);
    return db::selectRecords<AuditEntry>(m_database(), sql, params);
}

} // namespace vildo
