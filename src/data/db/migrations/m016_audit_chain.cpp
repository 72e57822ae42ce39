#include "data/db/migrations/m016_audit_chain.h"

#include "data/db/audit_chain_rows.h"
#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"

namespace vildo::db {

QString M016AuditChain::name() const
{
    return QStringLiteral("audit_chain");
}

QString M016AuditChain::fingerprint() const
{
    return fingerprintOf(QStringLiteral("m016:audit_log.chain_hash"));
}

void M016AuditChain::up(Connection& db) const
{
    if (!tableExists(db, QStringLiteral("audit_log")))
        return;
    // 64 hex digits of SHA-256; NULL only on a row the program did not write.
    addColumnIfMissing(db, QStringLiteral("audit_log"), QStringLiteral("chain_hash"), QStringLiteral("TEXT"));
    // The same trigger as the log has had since it began: only the chaining itself may set the hashes.
    chainAuditRows(
        db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS audit_log_no_update BEFORE UPDATE ON audit_log\n"
                           "BEGIN\n"
                           "    SELECT RAISE(ABORT, 'Журнал действий изменять нельзя');\n"
                           "END"));
}

} // namespace vildo::db
