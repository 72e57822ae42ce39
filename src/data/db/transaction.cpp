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

} // namespace

void TransactionStack::begin(Connection& db, int depth)
{
    if (depth == 0) {
        m_lost = nullptr;
        db.execute(db.engineConnection().beginStatement());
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
    if (depth == 0)
        db.execute(QStringLiteral("COMMIT"));
    else
        db.execute(QStringLiteral("RELEASE sp_%1").arg(depth));
}

void TransactionStack::rollback(Connection& db, int depth) noexcept
{
    if (depth == 0) {
        if (transactionOpen(db))
            quietly(db, "ROLLBACK");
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
