/*
 * Builds migration 3 as a fixed list of SQL statements handed to SqlMigration: the audit_log
 * table, indexes for lookups by time, by action and by entity with its id, and two triggers. The
 * triggers make any UPDATE or DELETE on audit_log fail through RAISE(ABORT), which undoes that
 * statement's changes and reports the given message.
 */
#include "data/db/migrations/m003_audit_log.h"

namespace vildo::db {

namespace {

// The table must come before its indexes and triggers, and IF NOT EXISTS on each statement lets
// the list run over a database that already has them. employee_name and device are stored as plain
// text beside employee_id, which has no foreign key, so a row still reads the same after the
// employee it names is gone.
QStringList auditLogStatements()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS audit_log (\n"
                       "    id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                       "    at TEXT NOT NULL DEFAULT (datetime('now')),\n"
                       "    employee_id INTEGER,\n"
                       "    employee_name TEXT NOT NULL DEFAULT '',\n"
                       "    action TEXT NOT NULL,\n"
                       "    entity TEXT NOT NULL DEFAULT '',\n"
                       "    entity_id INTEGER,\n"
                       "    old_value TEXT NOT NULL DEFAULT '',\n"
                       "    new_value TEXT NOT NULL DEFAULT '',\n"
                       "    reason TEXT NOT NULL DEFAULT '',\n"
                       "    document_id INTEGER,\n"
                       "    device TEXT NOT NULL DEFAULT ''\n"
                       ")"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_audit_at ON audit_log(at)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_audit_action ON audit_log(action)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_audit_entity ON audit_log(entity, entity_id)"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS audit_log_no_update BEFORE UPDATE ON audit_log\n"
                       "BEGIN\n"
                       "    SELECT RAISE(ABORT, 'Журнал действий изменять нельзя');\n"
                       "END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS audit_log_no_delete BEFORE DELETE ON audit_log\n"
                       "BEGIN\n"
                       "    SELECT RAISE(ABORT, 'Журнал действий удалять нельзя');\n"
                       "END"),
    };
}

} // namespace

M003AuditLog::M003AuditLog() : SqlMigration(3, QStringLiteral("audit_log"), auditLogStatements()) {}

} // namespace vildo::db
