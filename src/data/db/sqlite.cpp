#include "data/db/sqlite.h"

#include "data/db/casefold.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace vildo::db {

SqliteError::SqliteError(int code, const QString& message)
    : std::runtime_error(message.toStdString()), m_code(code)
{
}

// ---------------------------------------------------------------------------------------------- Statement

Statement::Statement(Connection& connection, const QString& sql)
    : m_connection(&connection), m_sql(sql.toUtf8())
{
    ++connection.m_statementsPrepared;
    m_stmt = connection.takeCachedStatement(m_sql);
    if (m_stmt)
        return;
    const int rc =
        sqlite3_prepare_v2(connection.handle(), m_sql.constData(), int(m_sql.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        connection.raise(rc);
    }
}

Statement::~Statement()
{
    if (m_stmt)
        m_connection->returnStatement(m_sql, m_stmt);
}

Statement::Statement(Statement&& other) noexcept
    : m_connection(other.m_connection), m_sql(std::move(other.m_sql)), m_stmt(other.m_stmt)
{
    other.m_stmt = nullptr;
}

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK)
        m_connection->raise(rc);
}

Statement& Statement::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

Statement& Statement::bind(int index, const QString& value)
{
    const QByteArray text = value.toUtf8();
    check(sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int index, const QByteArray& value)
{
    check(sqlite3_bind_blob(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

Statement& Statement::bind(int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Bool:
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
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw std::invalid_argument("integer too large for the database");
        return bind(index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(index, value.toDouble());
    case QMetaType::QByteArray:
        return bind(index, value.toByteArray());
    default:
        return bind(index, value.toString());
    }
}

Statement& Statement::bindAll(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        sqlite3_reset(m_stmt);
        return false;
    }
    sqlite3_reset(m_stmt);
    m_connection->raise(rc);
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 Statement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::columnDouble(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QString Statement::columnText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)) : QString();
}

std::string_view Statement::columnUtf8(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(columnInt64(column)));
    case SQLITE_FLOAT:
        return QVariant(columnDouble(column));
    case SQLITE_TEXT:
        return QVariant(columnText(column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return QVariant();
    }
}

QVariantMap Statement::row() const
{
    QVariantMap map;
    for (int i = 0, n = columnCount(); i < n; ++i)
        map.insert(columnName(i), value(i));
    return map;
}

// --------------------------------------------------------------------------------------------- Connection

namespace {

// Enough for every query the program runs more than once; beyond it a statement is simply finalized.
constexpr qsizetype statementCacheLimit = 256;

// SQLite's lower() and NOCASE fold ASCII only; names are Russian.
void casefoldFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = sqlite3_value_text(argv[0]);
    const int length = sqlite3_value_bytes(argv[0]);
    thread_local QByteArray buffer;
    if (foldCyrillicAndAscii(bytes, length, buffer)) {
        sqlite3_result_text(context, buffer.constData(), length, SQLITE_TRANSIENT);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(bytes);
    const QByteArray folded = QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).toCaseFolded().toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// contains_folded(text, needle): whether the folded text holds the needle, which the caller folded already
// (QString::toCaseFolded). The same answer as instr(casefold(text), needle) > 0, without a copy of each row's
// text; NULL text holds nothing.
void containsFoldedFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const auto* bytes = sqlite3_value_text(argv[0]);
    const int length = sqlite3_value_bytes(argv[0]);
    const std::string_view needle(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
                                  size_t(sqlite3_value_bytes(argv[1])));
    thread_local QByteArray buffer;
    if (foldCyrillicAndAscii(bytes, length, buffer)) {
        sqlite3_result_int(context, std::string_view(buffer.constData(), size_t(length)).find(needle) !=
                                        std::string_view::npos);
        return;
    }
    const QByteArray folded =
        QString::fromUtf8(reinterpret_cast<const char*>(bytes), length).toCaseFolded().toUtf8();
    sqlite3_result_int(context,
                       std::string_view(folded.constData(), size_t(folded.size())).find(needle) !=
                           std::string_view::npos);
}

int casefoldCollation(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    return compareFolded(std::string_view(static_cast<const char*>(a), size_t(lengthA)),
                         std::string_view(static_cast<const char*>(b), size_t(lengthB)));
}

} // namespace

Connection::Connection(const QString& path, Mode mode) : m_path(path)
{
    const int flags =
        mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw SqliteError(rc, message);
    }
    sqlite3_extended_result_codes(m_db, 1);
    registerFunctions();
}

Connection::~Connection()
{
    for (sqlite3_stmt* statement : std::as_const(m_statementCache))
        sqlite3_finalize(statement);
    if (m_db)
        sqlite3_close_v2(m_db);
}

void Connection::registerFunctions()
{
    sqlite3_create_function_v2(m_db, "casefold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &casefoldFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(m_db, "contains_folded", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &containsFoldedFunction, nullptr, nullptr, nullptr);
    sqlite3_create_collation_v2(m_db, "CASEFOLD", SQLITE_UTF8, nullptr, &casefoldCollation, nullptr);
}

sqlite3_stmt* Connection::takeCachedStatement(const QByteArray& sql)
{
    return m_statementCache.take(sql);
}

void Connection::returnStatement(const QByteArray& sql, sqlite3_stmt* statement)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (m_statementCache.contains(sql) || m_statementCache.size() >= statementCacheLimit) {
        sqlite3_finalize(statement);
        return;
    }
    m_statementCache.insert(sql, statement);
}

void Connection::raise(int rc) const
{
    const QString message =
        m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw SqliteError(rc, message);
}

void Connection::execute(const QString& sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw SqliteError(rc, message);
    }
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
    if (!statement.step())
        return {};
    QVariant result = statement.value(0);
    statement.reset();
    return result;
}

qint64 Connection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Connection::changes() const
{
    return sqlite3_changes(m_db);
}

} // namespace vildo::db
