#pragma once
// Storage layer: the audit log's hash chain over the table: chaining rows the program meets unchained,
// the hash of the next row, and the walk that checks every row.

#include "core/audit_chain.h"

#include <QByteArray>
#include <QVariantList>

#include <optional>

namespace vildo::db {

class Connection;

struct AuditChainOutcome
{
    qint64 checked = 0;
    std::optional<audit_chain::Break> firstBreak;
};

// Hashes every row in id order as it stands, in the caller's transaction. The updates pass the log's
// no-update trigger only because it is dropped and made again around them.
void chainAuditRows(Connection& db, const QString& noUpdateTrigger);

// The hash of a row about to take the next id, given its values in audit_chain::hashedColumns order,
// the id first. The previous row is the one with the id before it: when that row is gone, the new row
// does not cover up the gap.
QByteArray nextAuditHash(Connection& db, const QVariantList& values);
// The next id the table gives out (AUTOINCREMENT: never one used before).
qint64 nextAuditId(Connection& db);

// Reads the log in id order; stops at the first break.
AuditChainOutcome checkAuditChain(Connection& db);

} // namespace vildo::db
