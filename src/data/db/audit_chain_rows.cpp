/*
 * Builds and checks the audit_log hash chain. Each row's fields in hashedColumns order go to
 * audit_chain::hash with the previous id and hash. chainAuditRows computes every hash in one read
 * pass and then writes them all. nextAuditId and nextAuditHash give a new row its place after the
 * id before it. checkAuditChain feeds the rows in id order to a Walker. lastIssuedId reads the
 * highest id from the table on a server and from sqlite_sequence on SQLite.
 */
#include "data/db/audit_chain_rows.h"

#include "data/db/sqlite.h"

#include <QList>

#include <string>
#include <vector>

namespace vildo::db {

namespace {

QString selectChained()
{
    // chain_hash comes right after the hashed columns, so its index is fieldCount.
    return QStringLiteral("SELECT %1, chain_hash FROM audit_log ORDER BY id")
        .arg(QLatin1String(audit_chain::hashedColumns));
}

audit_chain::Fields fieldsOf(const Statement& row)
{
    audit_chain::Fields fields;
    for (int i = 0; i < audit_chain::fieldCount; ++i)
        fields[size_t(i)] = row.isNull(i) ? audit_chain::Field() : audit_chain::Field(row.columnUtf8(i));
    return fields;
}

qint64 lastIssuedId(Connection& db)
{
    // A server refuses to take rows off the log at all (its triggers guard DELETE and TRUNCATE), so the
    // newest row is the last one issued.
    if (db.isServer())
        return db.scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM audit_log")).toLongLong();
    return db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'audit_log'")).toLongLong();
}

std::string_view view(const QByteArray& bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

} // namespace

void chainAuditRows(Connection& db, const QString& noUpdateTrigger)
{
    struct Chained
    {
        qint64 id;
        QByteArray hash;
    };
    std::vector<Chained> hashes;
    {
        // Scoped so the reading statement is finished before any row is updated.
        Statement rows = db.prepare(selectChained());
        qint64 previousId = 0;
        QByteArray previousHash;
        while (rows.step()) {
            // The first row chains to id 0 and an empty hash; each later row chains to the actual
            // id of the row read before it.
            const QByteArray hash = audit_chain::hash(fieldsOf(rows), previousId, view(previousHash));
            previousId = rows.columnInt64(audit_chain::idField);
            previousHash = hash;
            hashes.push_back({previousId, hash});
        }
    }
    db.execute(QStringLiteral("DROP TRIGGER IF EXISTS audit_log_no_update"));
    Statement update = db.prepare(QStringLiteral("UPDATE audit_log SET chain_hash = ? WHERE id = ?"));
    for (const Chained& row : hashes) {
        update.bind(1, QString::fromLatin1(row.hash)).bind(2, row.id).run();
        update.reset();
    }
    // The trigger is made again from the caller's SQL, after the last update.
    db.execute(noUpdateTrigger);
    // Rows taken from the end before the chain began are not the chain's to report.
    const qint64 last = hashes.empty() ? 0 : hashes.back().id;
    // On a server this is MAX(id), which equals the last row read, so only SQLite's sequence is
    // ever lowered. For example, rows up to 8 with a sequence of 10 set the sequence to 8.
    if (lastIssuedId(db) > last)
        db.run(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = 'audit_log'"), {last});
}

qint64 nextAuditId(Connection& db)
{
    const qint64 last = db.scalar(QStringLiteral("SELECT MAX(id) FROM audit_log")).toLongLong();
    // For example, MAX(id) 8 with a sequence of 10 gives 11, so an id of a row taken off the end
    // is not reused.
    return std::max(last, lastIssuedId(db)) + 1;
}

QByteArray nextAuditHash(Connection& db, const QVariantList& values)
{
    const qint64 id = values.value(0).toLongLong();
    const QVariant previous =
        db.scalar(QStringLiteral("SELECT chain_hash FROM audit_log WHERE id = ?"), {id - 1});
    // The engine keeps each value as text in these columns or turns it to text the same way.
    QList<QByteArray> texts;
    audit_chain::Fields fields;
    // `values` must hold at least fieldCount entries, since at() is used on each index.
    for (int i = 0; i < audit_chain::fieldCount; ++i) {
        const QVariant& value = values.at(i);
        if (!value.isValid() || value.isNull())
            continue;
        texts << value.toString().toUtf8();
    }
    // Views are taken only after every text is in the list, and the texts live until the hash is
    // made.
    for (int i = 0, t = 0; i < audit_chain::fieldCount; ++i) {
        const QVariant& value = values.at(i);
        if (value.isValid() && !value.isNull())
            fields[size_t(i)] = view(texts.at(t++));
    }
    const QByteArray previousHash = previous.toString().toLatin1();
    return audit_chain::hash(fields, id - 1, view(previousHash));
}

AuditChainOutcome checkAuditChain(Connection& db)
{
    audit_chain::Walker walker;
    {
        Statement rows = db.prepare(selectChained());
        while (rows.step()) {
            const int hashColumn = audit_chain::fieldCount;
            const std::optional<std::string_view> stored =
                rows.isNull(hashColumn) ? std::nullopt : std::optional(rows.columnUtf8(hashColumn));
            // A false result marks the first break; the statement is reset and the walk ends
            // there.
            if (!walker.add(fieldsOf(rows), stored)) {
                rows.reset();
                break;
            }
        }
    }
    AuditChainOutcome outcome;
    // finish gets the last issued id along with the rows add saw.
    outcome.firstBreak = walker.finish(lastIssuedId(db));
    outcome.checked = walker.checked();
    return outcome;
}

} // namespace vildo::db
