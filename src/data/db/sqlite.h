#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "data/db/engine.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

struct sqlite3;

namespace vildo::db {

// An error of the database engine; what() is the engine's own message, unchanged
// (a trigger's RAISE(ABORT, '…') text reaches the user as written). code() is SQLite's result code; a
// server's error carries the nearest one (SQLITE_CONSTRAINT for a broken constraint) and its own SQLSTATE.
class SqliteError : public std::runtime_error
{
public:
    SqliteError(int code, const QString& message, QByteArray sqlState = {});
    int code() const { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }
    // The server's five-character SQLSTATE; empty for the file.
    QByteArray sqlState() const { return m_sqlState; }

private:
    int m_code;
    QByteArray m_sqlState;
};

class Connection;

// An optional id as a bind value: absent binds NULL.
inline QVariant nullable(const std::optional<qint64>& value)
{
    return value ? QVariant(qlonglong(*value)) : QVariant();
}

// A prepared statement. Binds are 1-based like the engine's; columns are 0-based. Written in SQLite's
// dialect; on a server the engine translates it (see postgres_dialect.h).
// A statement that stepped to its end is reset so it never holds a read open. On destruction it goes back,
// reset and unbound, to its connection's cache, so the same text is not parsed again on the next call.
class Statement
{
public:
    Statement(Connection& connection, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;

    Statement& bind(int index, qint64 value);
    Statement& bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
    Statement& bind(int index, bool value) { return bind(index, static_cast<qint64>(value ? 1 : 0)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, const QString& value);
    Statement& bind(int index, const char* value) { return bind(index, QString::fromUtf8(value)); }
    Statement& bind(int index, const QByteArray& value);
    Statement& bindNull(int index);
    // Null for an invalid or null variant; integers, floats, texts and blobs by their own type.
    Statement& bind(int index, const QVariant& value);
    Statement& bindAll(const QVariantList& values);

    // Moves to the next row; false once the statement is done.
    bool step();
    // Steps to the end, for statements that return no rows.
    void run();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    qint64 columnInt64(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    // The text's UTF-8 bytes as the engine holds them; valid until the next step or reset.
    std::string_view columnUtf8(int column) const;
    // Null → invalid QVariant, INTEGER → qlonglong, REAL → double, TEXT → QString, BLOB → QByteArray.
    QVariant value(int column) const;
    // The current row keyed by column name.
    QVariantMap row() const;

private:
    Connection* m_connection;
    QByteArray m_sql;
    std::unique_ptr<StatementEngine> m_engine;
};

// One open database: a file, or a database on a server. Closed on destruction.
class Connection
{
public:
    enum class Mode
    {
        ReadWriteCreate,
        ReadOnly
    };

    // The SQLite file at path.
    explicit Connection(const QString& path, Mode mode = Mode::ReadWriteCreate);
    // Any engine; description names the database in messages (path() returns it).
    Connection(std::unique_ptr<ConnectionEngine> engine, QString description);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one or more statements that take no parameters (pragmas, DDL, BEGIN/COMMIT).
    void execute(const QString& sql);
    Statement prepare(const QString& sql);
    // One statement with bound values, stepped to its end.
    void run(const QString& sql, const QVariantList& params = {});
    // Every row of one statement, keyed by column name.
    QList<QVariantMap> select(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    qint64 lastInsertId() const;
    int changes() const;
    Engine engine() const { return m_engine->engine(); }
    bool isServer() const { return engine() == Engine::postgres; }
    ConnectionEngine& engineConnection() { return *m_engine; }
    // How many statements have been asked for on this connection, a cached one counting again; tests count
    // queries with it.
    qint64 statementsPrepared() const { return m_statementsPrepared; }
    QString path() const { return m_path; }
    // The SQLite handle, for what only a file has (online backup, progress handler); null on a server.
    sqlite3* handle() const;

    // Throws the SQLite error of rc with the file's current message.
    [[noreturn]] void raise(int rc) const;

private:
    // Prepared statements kept by their text, at most one per text; a statement in use is not in here.
    std::unique_ptr<StatementEngine> takeCachedStatement(const QByteArray& sql);
    void returnStatement(const QByteArray& sql, std::unique_ptr<StatementEngine> statement);

    friend class Statement;

    std::unique_ptr<ConnectionEngine> m_engine;
    QHash<QByteArray, StatementEngine*> m_statementCache;
    QString m_path;
    qint64 m_statementsPrepared = 0;
};

} // namespace vildo::db
