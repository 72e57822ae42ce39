#pragma once

// Repository layer: the append-only audit_log over the database — rows stamped with the program's clock,
// the actor and this device, and read back newest first. Used by the repository alone; the records come
// from domain/audit.

#include "core/app_clock.h"
#include "data/db/audit_chain_rows.h"
#include "domain/audit/audit.h"
#include "domain/audit/audit_query.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vildo {

namespace db {
class Connection;
}

// Opens no transaction: a row belongs to the caller's, so it goes when the operation fails. Each row carries
// its link in the hash chain (core/audit_chain.h), written with it. The connection
// is asked for at every use, so after a restore the rows go to the restored database.
class AuditLog
{
public:
    using DatabaseAccessor = std::function<db::Connection&()>;
    static constexpr int listLimit = 300;
    // What AuditEntry::fromMap reads, for every query that feeds it.
    static inline const QString entryColumns =
        QStringLiteral("id, at, employee_name, action, entity, entity_id, old_value, new_value, reason");

    // Rows are stamped with the program's clock, the same one every reader of "today" uses.
    AuditLog(DatabaseAccessor database, std::shared_ptr<const AppClock> clock,
             QString device = defaultDevice());
    static QString defaultDevice();

    void setActor(std::optional<qint64> id = std::nullopt, const QString& name = {});
    std::optional<qint64> actorId() const { return m_actorId; }
    QString actorName() const { return m_actorName; }
    QString device() const { return m_device; }

    // A failing insert propagates.
    void record(const QString& action, const QString& entity, const AuditDetails& details = {});
    // Walks the hash chain in id order and stops at the first row changed, inserted or removed outside
    // the program. Reads only.
    db::AuditChainOutcome checkChain() const;
    // Newest first, at most listLimit rows; an empty action means every action.
    QList<AuditEntry> list(const QString& action = {}) const;
    // One page of rows, newest first, as the query filters them; at least one row is asked for.
    QList<AuditEntry> page(const AuditQuery& query) const;

private:
    DatabaseAccessor m_database;
    std::shared_ptr<const AppClock> m_clock;
    QString m_device;
    std::optional<qint64> m_actorId;
    QString m_actorName;
};

} // namespace vildo
