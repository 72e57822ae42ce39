/*
 * Implements the file engine on the SQLite C API. SqliteConnectionEngine opens the file, registers
 * casefold, contains_folded and a CASEFOLD collation, and prepares SqliteStatementEngine objects
 * that each own one sqlite3_stmt. Every failing call becomes a SqliteError through the
 * connection's raise, which reads the handle's current message. Both functions first try
 * foldCyrillicAndAscii into a per-thread buffer and fall back to Qt's full Unicode case folding
 * when it returns false.
 */
#include "data/db/sqlite_engine.h"

#include "data/db/casefold.h"
#include "data/db/sqlite.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>

namespace vildo::db {

namespace {

// SQLite's lower() and NOCASE fold ASCII only; names are Russian.
void casefoldFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    // NULL in gives NULL out, as SQLite's own lower() does.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = sqlite3_value_text(argv[0]);
    const int length = sqlite3_value_bytes(argv[0]);
    // One buffer per thread is reused across rows; SQLITE_TRANSIENT makes SQLite copy the result,
    // so the next call may overwrite the buffer.
    thread_local QByteArray buffer;
    if (foldCyrillicAndAscii(bytes, length, buffer)) {
        // The fast path's result is taken as the first length bytes of buffer, the same byte
        // length as the input.
        sqlite3_result_text(context, buffer.constData(), length, SQLITE_TRANSIENT);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(bytes);
    // The fallback's UTF-8 length may differ from the input's, so the folded array's own size is
    // passed.
    const QByteArray folded = QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).toCaseFolded().toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// contains_folded(text, needle): whether the folded text holds the needle, which the caller folded already
// (QString::toCaseFolded). The same answer as instr(casefold(text), needle) > 0, without a copy of each row's
// text; NULL text holds nothing.
void containsFoldedFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    // A NULL text or a NULL needle answers 0 rather than NULL.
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
        // string_view::find with an empty needle returns 0, so an empty needle matches every
        // non-NULL text.
        sqlite3_result_int(context, std::string_view(buffer.constData(), size_t(length)).find(needle) !=
                                        std::string_view::npos);
        return;
    }
    const QByteArray folded =
        QString::fromUtf8(reinterpret_cast<const char*>(bytes), length).toCaseFolded().toUtf8();
    sqlite3_result_int(context, std::string_view(folded.constData(), size_t(folded.size())).find(needle) !=
                                    std::string_view::npos);
}

int casefoldCollation(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    // The lengths come from SQLite with the pointers, because the collation's inputs need not be
    // NUL-terminated.
    return compareFolded(std::string_view(static_cast<const char*>(a), size_t(lengthA)),
                         std::string_view(static_cast<const char*>(b), size_t(lengthB)));
}

class SqliteStatementEngine : public StatementEngine
{
public:
    SqliteStatementEngine(const SqliteConnectionEngine& connection, sqlite3_stmt* statement)
        : m_connection(connection), m_stmt(statement)
    {
    }
    // The statement is finalized exactly once, when its owning Statement or the connection's cache
    // destroys the engine.
    ~SqliteStatementEngine() override { sqlite3_finalize(m_stmt); }

    void bindInt64(int index, qint64 value) override { check(sqlite3_bind_int64(m_stmt, index, value)); }
    void bindDouble(int index, double value) override { check(sqlite3_bind_double(m_stmt, index, value)); }
    void bindText(int index, const QByteArray& text) override
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because Statement::bind passes a temporary
        // from toUtf8().
        check(sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT));
    }
    void bindBlob(int index, const QByteArray& value) override
    {
        check(sqlite3_bind_blob(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT));
    }
    void bindNull(int index) override { check(sqlite3_bind_null(m_stmt, index)); }

    bool step() override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        // Any result other than a row resets the statement, so one that finished or failed holds
        // no read open; an error then throws through the connection.
        sqlite3_reset(m_stmt);
        if (rc == SQLITE_DONE)
            return false;
        m_connection.raise(rc);
    }
    // rewind keeps the bound values for another run, while reset also clears them.
    void rewind() override { sqlite3_reset(m_stmt); }
    void reset() override
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    int columnCount() const override { return sqlite3_column_count(m_stmt); }
    QString columnName(int column) const override
    {
        return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
    }
    bool isNull(int column) const override { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    qint64 columnInt64(int column) const override { return sqlite3_column_int64(m_stmt, column); }
    double columnDouble(int column) const override { return sqlite3_column_double(m_stmt, column); }
    std::string_view columnUtf8(int column) const override
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        // sqlite3_column_text returns null for a NULL column, which becomes an empty view.
        return text ? std::string_view(text, size_t(sqlite3_column_bytes(m_stmt, column)))
                    : std::string_view();
    }
    QVariant value(int column) const override
    {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(columnInt64(column)));
        case SQLITE_FLOAT:
            return QVariant(columnDouble(column));
        case SQLITE_TEXT: {
            const std::string_view text = columnUtf8(column);
            return QVariant(QString::fromUtf8(text.data(), qsizetype(text.size())));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
            // The size is read after the pointer so that it matches the bytes sqlite3_column_blob
            // returned.
            return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
        }
        // SQLITE_NULL falls here and becomes an invalid QVariant.
        default:
            return QVariant();
        }
    }

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            m_connection.raise(rc);
    }

    const SqliteConnectionEngine& m_connection;
    sqlite3_stmt* m_stmt;
};

} // namespace

SqliteConnectionEngine::SqliteConnectionEngine(const QString& path, bool readOnly)
{
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // FULLMUTEX opens the handle in serialized mode, so SQLite itself locks each call made on it.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails; its message is read before
        // the handle is closed, and sqlite3_close_v2 does nothing on null.
        const QString message =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw SqliteError(rc, message);
    }
    // Extended codes make code() carry, for example, SQLITE_CONSTRAINT_UNIQUE rather than plain
    // SQLITE_CONSTRAINT.
    sqlite3_extended_result_codes(m_db, 1);
    registerFunctions();
}

SqliteConnectionEngine::~SqliteConnectionEngine()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

void SqliteConnectionEngine::registerFunctions()
{
    // Registered on each connection because SQL that names these functions or the collation fails
    // to prepare without them; DETERMINISTIC lets SQLite use them in index expressions.
    sqlite3_create_function_v2(m_db, "casefold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &casefoldFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(m_db, "contains_folded", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &containsFoldedFunction, nullptr, nullptr, nullptr);
    sqlite3_create_collation_v2(m_db, "CASEFOLD", SQLITE_UTF8, nullptr, &casefoldCollation, nullptr);
}

void SqliteConnectionEngine::raise(int rc) const
{
    const QString message =
        m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw SqliteError(rc, message);
}

void SqliteConnectionEngine::execute(const QString& sql)
{
    char* error = nullptr;
    // sqlite3_exec runs each statement of the text in order and stops at the first error; its
    // message is allocated by SQLite and released with sqlite3_free.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw SqliteError(rc, message);
    }
}

std::unique_ptr<StatementEngine> SqliteConnectionEngine::prepare(const QByteArray& sql)
{
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        // On failure the statement pointer may be null, and finalizing null does nothing.
        sqlite3_finalize(statement);
        raise(rc);
    }
    return std::make_unique<SqliteStatementEngine>(*this, statement);
}

qint64 SqliteConnectionEngine::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteConnectionEngine::changes() const
{
    return sqlite3_changes(m_db);
}

bool SqliteConnectionEngine::inTransaction() const
{
    // Autocommit is off exactly while a transaction is open on the handle.
    return sqlite3_get_autocommit(m_db) == 0;
}

} // namespace vildo::db
