#pragma once

// Storage layer: a PostgreSQL server under db::Connection, through libpq.

#include "data/db/engine.h"
#include "data/db/server_address.h"

#include <QSet>

struct pg_conn;
struct pg_result;

namespace vildo::db {

class PostgresConnectionEngine : public ConnectionEngine
{
public:
    // Connects at once; a refused or unreachable server fails with one Russian sentence (UserError).
    explicit PostgresConnectionEngine(const ServerAddress& address);
    ~PostgresConnectionEngine() override;

    Engine engine() const override { return Engine::postgres; }
    void execute(const QString& sql) override;
    std::unique_ptr<StatementEngine> prepare(const QByteArray& sql) override;
    qint64 lastInsertId() const override { return m_lastInsertId; }
    int changes() const override { return m_changes; }
    bool inTransaction() const override;
    bool transactionFailed() const override;
    QString beginStatement() const override;

    // Runs a translated statement; throws the server's error, or UserError when the link is gone.
    pg_result* run(const QByteArray& sql, const QList<QByteArray>& values, const QList<bool>& isNull,
                   const QList<bool>& isBytes, const QList<unsigned>& types);
    void noteResult(pg_result* result, bool returnsId, const QByteArray& explicitIdTable);
    // The tables whose id the server makes; loaded again after any DDL.
    const QSet<QByteArray>& identityTables();

    [[noreturn]] void raise(pg_result* result);

private:
    void ensureLink();

    pg_conn* m_conn = nullptr;
    qint64 m_lastInsertId = 0;
    int m_changes = 0;
    QSet<QByteArray> m_identityTables;
    bool m_identityLoaded = false;
};

// The sentence a till shows when the server cannot be reached in the middle of work.
QString serverUnreachableMessage();

} // namespace vildo::db
