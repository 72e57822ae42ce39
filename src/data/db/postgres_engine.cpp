/*
 * Runs the program's SQLite-dialect statements on a PostgreSQL server through libpq, behind the
 * ConnectionEngine and StatementEngine interfaces. PostgresConnectionEngine owns the link; prepare
 * translates each text with postgres_dialect against the cached set of identity tables. Each
 * PostgresStatementEngine collects its bound values as text, executes on its first step through
 * run, and then walks the rows of the result it holds. After every run, noteResult records the
 * change count and the new id. Server failures go through raise, which turns them into SqliteError
 * with a SQLite-like code and the SQLSTATE, or into UserError when the link is down.
 */
#include "data/db/postgres_engine.h"

#include "core/errors.h"
#include "data/db/postgres_dialect.h"
#include "data/db/sqlite.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cmath>
#include <vector>

namespace vildo::db {

namespace {

// Type ids of the server's built-in types (pg_type.oid), fixed since long ago.
constexpr Oid boolOid = 16;
constexpr Oid byteaOid = 17;
constexpr Oid int8Oid = 20;
constexpr Oid int2Oid = 21;
constexpr Oid int4Oid = 23;
constexpr Oid textOid = 25;
constexpr Oid oidOid = 26;
constexpr Oid float4Oid = 700;
constexpr Oid float8Oid = 701;
constexpr Oid numericOid = 1700;

// SQLite's nearest result code, so the callers that sort errors by code need not know the engine.
int sqliteCodeOf(const QByteArray& state)
{
    // P0001 is the state of a PL/pgSQL RAISE EXCEPTION without its own code, so a server trigger's
    // refusal reads like a SQLite trigger abort.
    if (state == "P0001")
        return SQLITE_CONSTRAINT_TRIGGER;
    // Class 23 holds every integrity violation (unique, foreign key, not null, check), all folded
    // into one code.
    if (state.startsWith("23"))
        return SQLITE_CONSTRAINT;
    // Serialization failure, deadlock and lock-not-available read as busy, like SQLite's lock
    // contention.
    if (state == "40001" || state == "40P01" || state == "55P03")
        return SQLITE_BUSY;
    if (state == "53100")
        return SQLITE_FULL;
    // Insufficient privilege and failed authorization or password become SQLITE_AUTH.
    if (state.startsWith("42501") || state == "28000" || state == "28P01")
        return SQLITE_AUTH;
    return SQLITE_ERROR;
}

// Holds one translated statement. Bind index N lives at position N-1 of four parallel lists, and
// the held PGresult lives from the first step until the rows run out or the statement is rewound.
class PostgresStatementEngine : public StatementEngine
{
public:
    PostgresStatementEngine(PostgresConnectionEngine& connection, postgres_dialect::Translated translated)
        : m_connection(connection), m_translated(std::move(translated))
    {
    }
    ~PostgresStatementEngine() override { clear(); }

    void bindInt64(int index, qint64 value) override
    {
        // Every value travels as text. Its type is kept only for the typed retry in execute.
        put(index, QByteArray::number(value), false, int8Oid);
    }
    void bindDouble(int index, double value) override
    {
        // Seventeen significant digits give back exactly the same double, for example 0.1 is sent
        // as "0.10000000000000001".
        put(index, QByteArray::number(value, 'g', 17), false, float8Oid);
    }
    void bindText(int index, const QByteArray& utf8) override
    {
        // The server's text cannot hold NUL; the replacement sign keeps the value matching nothing stored.
        put(index, utf8.contains('\0') ? QByteArray(utf8).replace('\0', "\xEF\xBF\xBD") : utf8, false,
            textOid);
    }
    // The bytes flag makes run send this value in binary format, so the bytes go raw without bytea
    // escaping.
    void bindBlob(int index, const QByteArray& bytes) override { put(index, bytes, true, byteaOid); }
    void bindNull(int index) override
    {
        // The null mark must come after put, because put clears it.
        put(index, {}, false, textOid);
        m_null[index - 1] = true;
    }

    bool step() override
    {
        if (m_translated.nothing)
            return false;
        // Only the first step executes; later steps just move over the rows already fetched.
        if (!m_result) {
            m_result = execute();
            m_connection.noteResult(m_result, m_translated.returnsId, m_translated.explicitIdTable);
            // The RETURNING id row is read by noteResult as lastInsertId, not offered as a result
            // row, so the INSERT steps to false as in SQLite.
            m_rows = m_translated.returnsId ? 0 : PQntuples(m_result);
            m_row = -1;
        }
        // m_row starts at -1, so the first step lands on row 0. After the last row the result is
        // freed, so a further step executes the statement again.
        if (++m_row < m_rows)
            return true;
        clear();
        return false;
    }
    void rewind() override { clear(); }
    // Unlike rewind, reset also drops every binding.
    void reset() override
    {
        clear();
        m_values.clear();
        m_null.clear();
        m_bytes.clear();
        m_types.clear();
    }

    int columnCount() const override { return m_result ? PQnfields(m_result) : 0; }
    QString columnName(int column) const override
    {
        return m_result ? QString::fromUtf8(PQfname(m_result, column)) : QString();
    }
    // The column readers need a current row, that is, a step that has just returned true.
    bool isNull(int column) const override { return PQgetisnull(m_result, m_row, column); }
    qint64 columnInt64(int column) const override
    {
        if (isNull(column))
            return 0;
        const char* text = PQgetvalue(m_result, m_row, column);
        // Booleans come as 't' or 'f' and are read as 1 or 0, like SQLite's integers.
        if (PQftype(m_result, column) == boolOid)
            return text[0] == 't' ? 1 : 0;
        bool ok = false;
        const qint64 whole =
            QByteArray::fromRawData(text, PQgetlength(m_result, m_row, column)).toLongLong(&ok);
        // Text that is not a whole number falls back to the double and truncates toward zero:
        // "12.70" gives 12, "-3.5" gives -3.
        return ok ? whole : qint64(std::trunc(columnDouble(column)));
    }
    double columnDouble(int column) const override
    {
        if (isNull(column))
            return 0;
        const char* text = PQgetvalue(m_result, m_row, column);
        if (PQftype(m_result, column) == boolOid)
            return text[0] == 't' ? 1 : 0;
        // Text that is not a number gives 0.
        return QByteArray::fromRawData(text, PQgetlength(m_result, m_row, column)).toDouble();
    }
    // The view points into the PGresult and is valid only until the next step, rewind, reset or
    // destruction.
    std::string_view columnUtf8(int column) const override
    {
        if (isNull(column))
            return {};
        return std::string_view(PQgetvalue(m_result, m_row, column),
                                size_t(PQgetlength(m_result, m_row, column)));
    }
    QVariant value(int column) const override
    {
        if (isNull(column))
            return {};
        const std::string_view text = columnUtf8(column);
        const QByteArray raw = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
        switch (PQftype(m_result, column)) {
        case boolOid:
        case int2Oid:
        case int4Oid:
        case int8Oid:
        case oidOid:
            return QVariant(qlonglong(columnInt64(column)));
        case float4Oid:
        case float8Oid:
            return QVariant(columnDouble(column));
        case numericOid: {
            // A sum of whole kopecks is NUMERIC on the server and an integer in the file.
            bool ok = false;
            const qlonglong whole = raw.toLongLong(&ok);
            // For example "1250" becomes the integer 1250, and "12.5" becomes the double 12.5.
            return ok ? QVariant(whole) : QVariant(raw.toDouble());
        }
        case byteaOid: {
            size_t length = 0;
            // Results are asked for in text format, so bytea arrives escaped. It is unescaped into
            // a libpq buffer that must be freed with PQfreemem.
            unsigned char* bytes = PQunescapeBytea(
                reinterpret_cast<const unsigned char*>(PQgetvalue(m_result, m_row, column)), &length);
            QByteArray result(reinterpret_cast<const char*>(bytes), qsizetype(length));
            PQfreemem(bytes);
            return QVariant(result);
        }
        default:
            // Any other type (text, dates, json and so on) is returned as a string.
            return QVariant(QString::fromUtf8(raw));
        }
    }

private:
    // The four lists grow together. If index 3 is bound first, entries 1 and 2 stay null with type
    // 0.
    void put(int index, const QByteArray& value, bool bytes, Oid type)
    {
        if (index < 1)
            throw std::invalid_argument("bind index starts at 1");
        if (m_values.size() < index) {
            m_values.resize(index);
            m_null.resize(index, true);
            m_bytes.resize(index, false);
            m_types.resize(index, 0);
        }
        m_values[index - 1] = value;
        m_null[index - 1] = false;
        m_bytes[index - 1] = bytes;
        m_types[index - 1] = type;
    }

    PGresult* execute()
    {
        // Untyped values let the server read each one as its column wants, as the file does; where it
        // cannot tell (? IS NULL), the values' own types are given.
        QList<unsigned> untyped(m_values.size(), 0);
        for (qsizetype i = 0; i < m_bytes.size(); ++i) {
            if (m_bytes[i])
                untyped[i] = byteaOid;
        }
        // Once a statement has needed types, each later run of it sends them straight away.
        if (m_typed)
            return m_connection.run(m_translated.sql, m_values, m_null, m_bytes, m_types);
        try {
            return m_connection.run(m_translated.sql, m_values, m_null, m_bytes, untyped);
        } catch (const SqliteError& error) {
            // 42P18 (indeterminate datatype) and 42725 (ambiguous function) are what an untyped
            // parameter can cause. Any other error goes on to the caller.
            if (error.sqlState() != "42P18" && error.sqlState() != "42725")
                throw;
        }
        m_typed = true;
        return m_connection.run(m_translated.sql, m_values, m_null, m_bytes, m_types);
    }

    void clear()
    {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_rows = 0;
        m_row = -1;
    }

    // A reference: a statement must not outlive its connection engine.
    PostgresConnectionEngine& m_connection;
    postgres_dialect::Translated m_translated;
    QList<QByteArray> m_values;
    QList<bool> m_null;
    QList<bool> m_bytes;
    QList<unsigned> m_types;
    bool m_typed = false;
    PGresult* m_result = nullptr;
    int m_rows = 0;
    int m_row = -1;
};

} // namespace

QString serverUnreachableMessage()
{
    return QStringLiteral(
        "Нет связи с сервером магазина — ничего не сохранено, повторите, когда связь вернётся.");
}

// An empty host or one starting with '/' means a Unix socket in libpq. The others are loopback
// addresses.
bool ServerAddress::isLocal() const
{
    return host.isEmpty() || host.startsWith(QLatin1Char('/')) || host == QStringLiteral("localhost") ||
           host.startsWith(QStringLiteral("127.")) || host == QStringLiteral("::1");
}

PostgresConnectionEngine::PostgresConnectionEngine(const ServerAddress& address)
{
    const QByteArray host = address.host.toUtf8();
    const QByteArray port = QByteArray::number(address.port);
    const QByteArray database = address.database.toUtf8();
    const QByteArray user = address.user.toUtf8();
    const QByteArray password = address.password.toUtf8();
    const QByteArray rootCertificate = address.rootCertificate.toUtf8();
    // Off this computer the link is encrypted and the server proven by its certificate, never plain text.
    const bool local = address.isLocal();
    // Keys and values are parallel arrays ended by nullptr. Their pointers come from the
    // QByteArrays above, which outlive the connect call.
    std::vector<const char*> keys = {
        "host",   "port", "dbname", "user", "connect_timeout", "application_name", "client_encoding",
        "sslmode"};
    std::vector<const char*> values = {host.constData(),
                                       port.constData(),
                                       database.constData(),
                                       user.constData(),
                                       "5",
                                       "vildo",
                                       "UTF8",
                                       local ? "prefer" : "verify-full"};
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    if (!local) {
        keys.push_back("sslrootcert");
        // "system" asks libpq for the operating system's trusted roots.
        values.push_back(rootCertificate.isEmpty() ? "system" : rootCertificate.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // expand_dbname 0 takes dbname literally, never as a connection string.
    m_conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString technical = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        // libpq returns a connection object even on failure, and it still has to be finished.
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DatabaseRefused(
            QStringLiteral("Не удалось подключиться к серверу магазина %1 — проверьте адрес, "
                           "имя базы, пользователя и пароль.")
                .arg(address.host),
            technical);
    }
    // Notices (a table that already exists…) are not the program's business.
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
}

PostgresConnectionEngine::~PostgresConnectionEngine()
{
    if (m_conn)
        PQfinish(m_conn);
}

void PostgresConnectionEngine::ensureLink()
{
    if (PQstatus(m_conn) == CONNECTION_OK)
        return;
    // A link lost between operations comes back by itself; one lost inside a transaction took it along.
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw UserError(serverUnreachableMessage());
}

void PostgresConnectionEngine::raise(PGresult* result)
{
    // A dead link outranks the statement's own error, so the user sees the one sentence about the
    // lost connection.
    if (PQstatus(m_conn) != CONNECTION_OK) {
        PQclear(result);
        throw UserError(serverUnreachableMessage());
    }
    // A null result gives an empty state, hence SQLITE_ERROR, and the connection's own message is
    // used.
    const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString message = QString::fromUtf8(primary ? primary : PQerrorMessage(m_conn)).trimmed();
    PQclear(result);
    throw SqliteError(sqliteCodeOf(state), message, state);
}

void PostgresConnectionEngine::execute(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    if (text.trimmed().toUpper().startsWith("PRAGMA"))
        return;
    ensureLink();
    PGresult* result = PQexec(m_conn, text.constData());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        raise(result);
    // PQcmdTuples is empty for commands without a count, which gives 0 changes.
    m_changes = QByteArray(PQcmdTuples(result)).toInt();
    PQclear(result);
    const QByteArray upper = text.toUpper();
    // Any text with these words, even inside a literal, marks the identity set stale; the only
    // cost is one extra query at the next prepare.
    if (upper.contains("CREATE ") || upper.contains("ALTER ") || upper.contains("DROP "))
        m_identityLoaded = false;
}

std::unique_ptr<StatementEngine> PostgresConnectionEngine::prepare(const QByteArray& sql)
{
    // Translation may first query the server, through identityTables.
    return std::make_unique<PostgresStatementEngine>(*this,
                                                     postgres_dialect::translate(sql, identityTables()));
}

PGresult* PostgresConnectionEngine::run(const QByteArray& sql, const QList<QByteArray>& values,
                                        const QList<bool>& isNull, const QList<bool>& isBytes,
                                        const QList<unsigned>& types)
{
    ensureLink();
    const int count = int(values.size());
    std::vector<const char*> data(static_cast<size_t>(count));
    std::vector<int> lengths(static_cast<size_t>(count));
    std::vector<int> formats(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // A null pointer is how libpq marks SQL NULL. Lengths matter only for binary values.
        data[size_t(i)] = isNull[i] ? nullptr : values[i].constData();
        lengths[size_t(i)] = int(values[i].size());
        formats[size_t(i)] = isBytes[i] ? 1 : 0;
    }
    // Oid 0 lets the server infer that parameter's type.
    std::vector<Oid> oids(types.begin(), types.end());
    // The final 0 asks for text results, which the column readers parse.
    PGresult* result = PQexecParams(m_conn, sql.constData(), count, oids.data(), data.data(), lengths.data(),
                                    formats.data(), 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // For a developer chasing a dialect difference: the translated text, never the bound values.
        if (qEnvironmentVariableIsSet("VILDO_TRACE_SQL_FAILURES"))
            qWarning("server refused: %s", sql.constData());
        raise(result);
    }
    return result;
}

void PostgresConnectionEngine::noteResult(PGresult* result, bool returnsId, const QByteArray& explicitIdTable)
{
    m_changes = QByteArray(PQcmdTuples(result)).toInt();
    if (!returnsId || PQntuples(result) == 0)
        return;
    // With RETURNING id, the first column of the first row is the new id.
    m_lastInsertId = QByteArray(PQgetvalue(result, 0, 0)).toLongLong();
    if (explicitIdTable.isEmpty())
        return;
    // A row given its id: later rows get ids after it, as in the file. The table's name is the program's own.
    const QByteArray sequence = "pg_get_serial_sequence('" + explicitIdTable + "', 'id')";
    // GREATEST never moves the counter back. If the counter is at 10 and the explicit id is 7,
    // nextval gives 11 and the next id is 12. With an explicit id of 50, the counter is set to 50
    // and the next id is 51.
    const QByteArray bump = "SELECT setval(" + sequence + ", GREATEST(nextval(" + sequence + "), " +
                            QByteArray::number(m_lastInsertId) + "))";
    PGresult* bumped = PQexec(m_conn, bump.constData());
    if (PQresultStatus(bumped) != PGRES_TUPLES_OK)
        raise(bumped);
    PQclear(bumped);
}

const QSet<QByteArray>& PostgresConnectionEngine::identityTables()
{
    // The set is cached until execute sees DDL.
    if (m_identityLoaded)
        return m_identityTables;
    ensureLink();
    PGresult* result =
        PQexec(m_conn, "SELECT table_name FROM information_schema.columns WHERE column_name = 'id' "
                       "AND is_identity = 'YES' AND table_schema = current_schema()");
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        raise(result);
    m_identityTables.clear();
    for (int i = 0, n = PQntuples(result); i < n; ++i)
        m_identityTables.insert(QByteArray(PQgetvalue(result, i, 0)));
    PQclear(result);
    m_identityLoaded = true;
    return m_identityTables;
}

bool PostgresConnectionEngine::inTransaction() const
{
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    // ACTIVE means a command is running. INERROR is a failed transaction still open until
    // rollback.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

bool PostgresConnectionEngine::transactionFailed() const
{
    return PQtransactionStatus(m_conn) == PQTRANS_INERROR;
}

QString PostgresConnectionEngine::beginStatement() const
{
    // Two tills on the same goods: the server refuses whichever transaction would lose the other's write,
    // and DatabaseService::transaction runs it again.
    return QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE");
}

} // namespace vildo::db
