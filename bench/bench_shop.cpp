/*
 * Builds the one shared benchmark shop: it picks the small or the large plan from the --small
 * flag, takes the generated shop from the cache (generating it when absent), copies its database
 * and WAL files into a freshly wiped work folder, and opens the program's database and repository
 * there on a fixed clock. The flag is a file-scope variable that must be set before instance() is
 * first called, because the constructor reads it once. RawStatement and rawExecute give the floor
 * cases bare SQLite access on the same connection handle. Any failing prepare, step or exec
 * becomes a std::runtime_error.
 */
#include "bench_shop.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <sqlite3.h>

#include <stdexcept>

namespace vildo::bench {

namespace {

bool g_small = false;

void say(const QString& line)
{
    QTextStream err(stderr);
    err << line << '\n';
}

} // namespace

bool smallRun()
{
    return g_small;
}

void setSmallRun(bool small)
{
    g_small = small;
}

QString cacheRoot()
{
    return QString::fromUtf8(VILDO_BENCH_CACHE);
}

BenchShop& BenchShop::instance()
{
    // Built on the first call and only once per process; every case shares this shop, its
    // connection and its logged-in repository.
    static BenchShop shop;
    return shop;
}

BenchShop::BenchShop()
    : m_plan(smallRun() ? ShopPlan::small(QDateTime(QDate(2026, 12, 1), QTime(0, 0))) : ShopPlan::large())
{
    // The smoke run makes its small shop afresh, so the generator is exercised too.
    if (smallRun())
        QDir(QDir(cacheRoot()).filePath(m_plan.cacheKey())).removeRecursively();
    m_source = cachedShop(cacheRoot(), m_plan, say);
    say(QStringLiteral("магазин %1: %2 продаж%3")
            .arg(m_source.dataFolder)
            .arg(m_source.sales)
            .arg(m_source.reused ? QStringLiteral(" (из кэша)")
                                 : QStringLiteral(", создан за %1 с").arg(m_source.seconds)));
    // Wiped and refilled on each run, so sales written by earlier runs never accumulate; the
    // cached source is only read.
    m_workFolder = QDir(cacheRoot()).filePath(QStringLiteral("work-%1").arg(m_plan.name));
    QDir(m_workFolder).removeRecursively();
    QDir().mkpath(m_workFolder);
    // QString() is the empty suffix, so the main file is copied and then its -wal file, keeping
    // pages that have not yet been checkpointed out of the log. A missing -wal file is passed
    // over, but a failed copy throws.
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        const QString from = m_source.databasePath + suffix;
        if (QFile::exists(from) &&
            !QFile::copy(from, QDir(m_workFolder).filePath(QStringLiteral("vildo.db") + suffix)))
            throw std::runtime_error("cannot copy the generated shop");
    }
    // The morning after the last day of sales.
    m_clock = std::make_shared<FixedClock>(m_plan.end.addSecs(9 * 3600));
    // Opened after the clock exists, because options() hands that clock to the database.
    m_database = DatabaseService::open(m_workFolder, options());
    m_repo = std::make_unique<VildoRepository>(*m_database, m_clock);
}

DatabaseOptions BenchShop::options() const
{
    DatabaseOptions options;
    options.homeFolder = m_workFolder;
    // The first listed employee's PIN becomes the administrator PIN, which the report and sale
    // setups log in with.
    options.initialAdminPin = shopEmployees().first().pin;
    options.clock = m_clock;
    return options;
}

qint64 BenchShop::cashierOnShift()
{
    // Uses the last listed employee. A shift is opened only when openShiftFor finds none, so
    // repeated calls reuse the same shift.
    const ShopEmployee& cashier = shopEmployees().last();
    const Employee employee = m_repo->login(cashier.pin);
    if (!m_repo->openShiftFor(employee.id()))
        m_repo->openShift(employee.id());
    return employee.id();
}

RawStatement::RawStatement(sqlite3* db, const char* sql) : m_db(db)
{
    // A length of -1 makes SQLite read the SQL up to its terminating NUL; a failed prepare throws
    // with the engine's message.
    if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

RawStatement::~RawStatement()
{
    sqlite3_finalize(m_statement);
}

RawStatement& RawStatement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

RawStatement& RawStatement::bind(int index, double value)
{
    sqlite3_bind_double(m_statement, index, value);
    return *this;
}

RawStatement& RawStatement::bind(int index, const QByteArray& utf8)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the QByteArray may be destroyed
    // right after binding.
    sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

int RawStatement::run()
{
    int rows = 0;
    int rc = SQLITE_ROW;
    // Every column is read as text so the engine really produces each value, and DoNotOptimize
    // keeps those reads. The reset comes before the error check, so the statement can be stepped
    // again; bindings survive a reset, so callers may rebind only some parameters.
    while ((rc = sqlite3_step(m_statement)) == SQLITE_ROW) {
        ++rows;
        for (int column = 0; column < sqlite3_column_count(m_statement); ++column)
            benchmark::DoNotOptimize(sqlite3_column_text(m_statement, column));
    }
    sqlite3_reset(m_statement);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    return rows;
}

void rawExecute(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    // The error text is allocated by sqlite3_exec, so it is copied into a std::string before being
    // freed and thrown.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "sqlite error";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

} // namespace vildo::bench
