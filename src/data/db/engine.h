#pragma once

// Storage layer: the seam between db::Connection / db::Statement and the engine under them (the SQLite file
// or a PostgreSQL server). The repository sees only Connection and Statement; an engine implements these two.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <string_view>

namespace vildo::db {

enum class Engine
{
    sqlite,
    postgres,
};

// One prepared statement of an engine. Binds are 1-based, columns 0-based, as in Statement.
class StatementEngine
{
public:
    virtual ~StatementEngine() = default;

    virtual void bindInt64(int index, qint64 value) = 0;
    virtual void bindDouble(int index, double value) = 0;
    virtual void bindText(int index, const QByteArray& utf8) = 0;
    virtual void bindBlob(int index, const QByteArray& bytes) = 0;
    virtual void bindNull(int index) = 0;

    // Moves to the next row; false once done, after which the statement may run again with the same binds.
    virtual bool step() = 0;
    // Stops a running statement, keeping its binds.
    virtual void rewind() = 0;
    // Stops it and forgets its binds.
    virtual void reset() = 0;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual bool isNull(int column) const = 0;
    virtual qint64 columnInt64(int column) const = 0;
    virtual double columnDouble(int column) const = 0;
    virtual std::string_view columnUtf8(int column) const = 0;
    // Null → invalid, integers → qlonglong, floats → double, text → QString, bytes → QByteArray.
    virtual QVariant value(int column) const = 0;
};

// One open database of an engine.
class ConnectionEngine
{
public:
    virtual ~ConnectionEngine() = default;

    virtual Engine engine() const = 0;
    // Statements without parameters, one or several.
    virtual void execute(const QString& sql) = 0;
    virtual std::unique_ptr<StatementEngine> prepare(const QByteArray& sql) = 0;
    virtual qint64 lastInsertId() const = 0;
    virtual int changes() const = 0;
    // Whether a transaction is open, even one an error has spoiled.
    virtual bool inTransaction() const = 0;
    // Whether the open transaction can only be rolled back now (a statement failed inside it on the server).
    virtual bool transactionFailed() const = 0;
    // The statement that opens the outermost transaction.
    virtual QString beginStatement() const = 0;
};

} // namespace vildo::db
