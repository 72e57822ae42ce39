#include "data/db/transaction.h"

#include <sqlite3.h>

namespace vildo::db {

namespace {

bool transactionOpen(Connection& db)
{
    return db.engineConnection().inTransaction();
}

void quietly(Connection& db, const char* sql) noexcept
{
    try {
        db.execute(QString::fromLatin1(sql));
    } catch (...) {
        // Cleaning up must not replace the error that made it necessary.
    }
}

// Tills on one server write one after another: every operation appends to the audit chain and reads the
// drawer, so two at once nearly always collide and one would be undone. A session lock taken before BEGIN
// makes the other wait instead, and its snapshot is taken after the first has committed. The lock is the
// connection's own, so a till that loses its link releases it by itself. Advisory locks are per database,
// so shops sharing a server do not wait for each other.
constexpr const char* writersLock = "SELECT pg_advisory_lock(370596400207)";
constexpr const char* writersUnlock = "SELECT pg_advisory_unlock(370596400207)";

void unlockWriters(Connection& db) noexcept
{
    if (db.isServer())
        quietly(db, writersUnlock);
}

} // namespace

void TransactionStack::begin(Connection& db, int depth)
{
    if (depth == 0) {
        m_lost = nullptr;
        if (db.isServer())
            db.execute(QString::fromLatin1(writersLock));
        try {
            db.execute(db.engineConnection().beginStatement());
        } catch (...) {
            unlockWriters(db);
            throw;
        }
    } else {
        db.execute(QStringLiteral("SAVEPOINT sp_%1").arg(depth));
    }
}

void TransactionStack::commit(Connection& db, int depth)
{
    if (m_lost)
        std::rethrow_exception(m_lost);
    if (!transactionOpen(db) || db.engineConnection().transactionFailed()) {
        // A statement inside failed, the engine rolled everything back and the action swallowed it.
        throw SqliteError(SQLITE_ABORT,
                          QStringLiteral("Операция прервана базой данных, изменения не сохранены"));
    }
    if (depth == 0) {
        db.execute(QStringLiteral("COMMIT"));
        unlockWriters(db);
    } else
        db.execute(QStringLiteral("RELEASE sp_%1").arg(depth));
}

void TransactionStack::rollback(Connection& db, int depth) noexcept
{
    if (depth == 0) {
        if (transactionOpen(db))
            quietly(db, "ROLLBACK");
        unlockWriters(db);
        m_lost = nullptr;
        return;
    }
    if (transactionOpen(db) && !m_lost) {
        const QByteArray name = QByteArray("sp_") + QByteArray::number(depth);
        try {
            db.execute(QString::fromLatin1("ROLLBACK TO " + name));
            db.execute(QString::fromLatin1("RELEASE " + name));
            return;
        } catch (...) {
            // Falls through: the level could not be undone on its own, so the whole transaction goes.
        }
    }
    if (!m_lost)
        m_lost = std::current_exception();
    // Whatever the outer levels still write lands in a transaction that the outermost level rolls back.
    if (!transactionOpen(db))
        quietly(db, "BEGIN");
}

} // namespace vildo::db
