/*
 * Puts Connection and Statement over a ConnectionEngine, so callers use a file and a server the
 * same way. Statement turns Qt values into typed binds and the current row into QVariants, passing
 * each call on to its StatementEngine. Connection keeps idle statement engines in a cache keyed by
 * their UTF-8 text: a new Statement takes a cached engine or prepares one, and its destructor
 * hands the engine back reset. Engine failures surface as SqliteError.
 */
#include "data/db/sqlite.h"

#include "data/db/sqlite_engine.h"

#include <sqlite3.h>

#include <limits>

namespace vildo::db {

SqliteError::SqliteError(int code, const QString& message, QByteArray sqlState)
    : std::runtime_error(message.toStdString()), m_code(code), m_sqlState(std::move(sqlState))
{
}

// ---------------------------------------------------------------------------------------------- Statement

Statement::Statement(Connection& connection, const QString& sql)
    : m_connection(&connection), m_sql(sql.toUtf8())
{
    // Counted before the cache lookup, so a reused statement counts just as a freshly prepared one
    // does.
    ++connection.m_statementsPrepared;
    // take removes the engine from the cache, so two live Statements with the same text never
    // share one; the second one prepares its own.
    m_engine = connection.takeCachedStatement(m_sql);
    if (!m_engine)
        m_engine = connection.m_engine->prepare(m_sql);
}

Statement::~Statement()
{
    // A moved-from Statement has no engine and hands nothing back.
    if (m_engine)
        m_connection->returnStatement(m_sql, std::move(m_engine));
}

Statement::Statement(Statement&& other) noexcept
    : m_connection(other.m_connection), m_sql(std::move(other.m_sql)), m_engine(std::move(other.m_engine))
{
}

Statement& Statement::bind(int index, qint64 value)
{
    m_engine->bindInt64(index, value);
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    m_engine->bindDouble(index, value);
    return *this;
}

Statement& Statement::bind(int index, const QString& value)
{
    m_engine->bindText(index, value.toUtf8());
    return *this;
}

Statement& Statement::bind(int index, const QByteArray& value)
{
    m_engine->bindBlob(index, value);
    return *this;
}

Statement& Statement::bindNull(int index)
{
    m_engine->bindNull(index);
    return *this;
}

Statement& Statement::bind(int index, const QVariant& value)
{
    // An invalid or null variant of any type binds NULL before its type is looked at.
    if (!value.isValid() || value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        // bind(int, bool) stores true as 1 and false as 0.
        return bind(index, value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
        return bind(index, value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Values above qint64's maximum, such as 2^63, cannot be held as a signed 64-bit integer,
        // so they throw std::invalid_argument instead of being bound.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw std::invalid_argument("integer too large for the database");
        return bind(index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(index, value.toDouble());
    case QMetaType::QByteArray:
        return bind(index, value.toByteArray());
    default:
        // Every other type, dates and strings included, binds as its toString() text.
        return bind(index, value.toString());
    }
}

Statement& Statement::bindAll(const QVariantList& values)
{
    // Binds are 1-based, so values[0] goes to ?1 and values[2] to ?3.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    return *this;
}

bool Statement::step()
{
    return m_engine->step();
}

void Statement::run()
{
    // Rows a statement returns are stepped past and discarded.
    while (step()) {
    }
}

void Statement::reset()
{
    m_engine->reset();
}

int Statement::columnCount() const
{
    return m_engine->columnCount();
}

QString Statement::columnName(int column) const
{
    return m_engine->columnName(column);
}

bool Statement::isNull(int column) const
{
    return m_engine->isNull(column);
}

qint64 Statement::columnInt64(int column) const
{
    return m_engine->columnInt64(column);
}

double Statement::columnDouble(int column) const
{
    return m_engine->columnDouble(column);
}

QString Statement::columnText(int column) const
{
    // Checked first so a NULL column gives a null QString, which isNull() can tell apart from
    // empty text.
    if (m_engine->isNull(column))
        return {};
    const std::string_view text = m_engine->columnUtf8(column);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string_view Statement::columnUtf8(int column) const
{
    return m_engine->columnUtf8(column);
}

QVariant Statement::value(int column) const
{
    return m_engine->value(column);
}

QVariantMap Statement::row() const
{
    QVariantMap map;
    // Columns that share a name collapse into one entry, and the later column's value wins.
    for (int i = 0, n = columnCount(); i < n; ++i)
        map.insert(columnName(i), value(i));
    return map;
}

// --------------------------------------------------------------------------------------------- Connection

namespace {

// Enough for every query the program runs more than once; beyond it a statement is simply dropped.
constexpr qsizetype statementCacheLimit = 256;

} // namespace

Connection::Connection(const QString& path, Mode mode)
    : m_engine(std::make_unique<SqliteConnectionEngine>(path, mode == Mode::ReadOnly)), m_path(path)
{
}

Connection::Connection(std::unique_ptr<ConnectionEngine> engine, QString description)
    : m_engine(std::move(engine)), m_path(std::move(description))
{
}

Connection::~Connection()
{
    // The cache holds raw pointers that it owns, so each one is deleted here; engines still held
    // by a live Statement are not in the cache.
    for (StatementEngine* statement : std::as_const(m_statementCache))
        delete statement;
}

sqlite3* Connection::handle() const
{
    // dynamic_cast gives null for any engine that is not a file, and so does handle().
    const auto* file = dynamic_cast<const SqliteConnectionEngine*>(m_engine.get());
    return file ? file->handle() : nullptr;
}

std::unique_ptr<StatementEngine> Connection::takeCachedStatement(const QByteArray& sql)
{
    return std::unique_ptr<StatementEngine>(m_statementCache.take(sql));
}

void Connection::returnStatement(const QByteArray& sql, std::unique_ptr<StatementEngine> statement)
{
    // Reset runs even when the engine is then dropped; on a file this also clears its bindings.
    statement->reset();
    // When an engine for this text is already cached, or the cache holds 256, the unique_ptr
    // destroys this one on return.
    if (m_statementCache.contains(sql) || m_statementCache.size() >= statementCacheLimit)
        return;
    m_statementCache.insert(sql, statement.release());
}

void Connection::raise(int rc) const
{
    // The file engine's raise always throws, using the handle's own message; the line below is
    // reached only for other engines.
    if (const auto* file = dynamic_cast<const SqliteConnectionEngine*>(m_engine.get()))
        file->raise(rc);
    throw SqliteError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
}

void Connection::execute(const QString& sql)
{
    m_engine->execute(sql);
}

Statement Connection::prepare(const QString& sql)
{
    return Statement(*this, sql);
}

void Connection::run(const QString& sql, const QVariantList& params)
{
    Statement statement(*this, sql);
    statement.bindAll(params).run();
}

QList<QVariantMap> Connection::select(const QString& sql, const QVariantList& params)
{
    Statement statement(*this, sql);
    statement.bindAll(params);
    QList<QVariantMap> rows;
    while (statement.step())
        rows.append(statement.row());
    return rows;
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params)
{
    Statement statement(*this, sql);
    statement.bindAll(params);
    // With no row the result is an invalid QVariant, the same thing a caller sees for a missing
    // table in tableExists.
    if (!statement.step())
        return {};
    QVariant result = statement.value(0);
    // value(0) has already copied the column into the QVariant, so the reset cannot affect the
    // returned result.
    statement.reset();
    return result;
}

qint64 Connection::lastInsertId() const
{
    return m_engine->lastInsertId();
}

int Connection::changes() const
{
    return m_engine->changes();
}

} // namespace vildo::db
