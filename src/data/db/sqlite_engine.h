/*
 * Declares the SQLite implementation of ConnectionEngine over a single raw sqlite3 handle. Its
 * transaction answers are the ones TransactionStack asks for. The forward declarations keep
 * sqlite3.h out of every includer.
 */
#pragma once

// Storage layer: the SQLite file under db::Connection.

#include "data/db/engine.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vildo::db {

class SqliteConnectionEngine : public ConnectionEngine
{
public:
    SqliteConnectionEngine(const QString& path, bool readOnly);
    ~SqliteConnectionEngine() override;

    Engine engine() const override { return Engine::sqlite; }
    void execute(const QString& sql) override;
    std::unique_ptr<StatementEngine> prepare(const QByteArray& sql) override;
    qint64 lastInsertId() const override;
    int changes() const override;
    bool inTransaction() const override;
    bool transactionFailed() const override { return false; }
    // TransactionStack issues this at the outermost level. IMMEDIATE takes SQLite's write lock at
    // BEGIN, so a second writer waits there instead of failing at its first write.
    QString beginStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }

    sqlite3* handle() const { return m_db; }
    [[noreturn]] void raise(int rc) const;

private:
    void registerFunctions();

    sqlite3* m_db = nullptr;
};

} // namespace vildo::db
