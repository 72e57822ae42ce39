// Storage layer: the shop's books moved from the file onto an empty PostgreSQL server database.
#include "data/services/database_service_transfer.h"

#include "core/errors.h"
#include "data/db/postgres_engine.h"
#include "data/db/server_schema.h"
#include "data/db/sqlite.h"
#include "data/db/transaction.h"

#include <QStringList>

namespace vildo {

namespace {

QStringList fileTables(db::Connection& file)
{
    QStringList tables;
    // Names come sorted, which fixes the order of the progress calls and of the report.
    db::Statement statement = file.prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (statement.step())
        tables << statement.columnText(0);
    return tables;
}

QStringList moneyColumns(db::Connection& file, const QString& table)
{
    QStringList columns;
    db::Statement statement =
        file.prepare(QStringLiteral("SELECT name FROM pragma_table_xinfo(?) WHERE name LIKE '%\\_minor' "
                                    "ESCAPE '\\' ORDER BY cid"));
    statement.bind(1, table);
    while (statement.step())
        columns << statement.columnText(0);
    return columns;
}

// The row count, then each money column's sum, read the same way on either engine.
QList<qint64> tableFigures(db::Connection& db, const QString& table, const QStringList& money)
{
    QStringList parts{QStringLiteral("COUNT(*)")};
    for (const QString& column : money)
        parts << QStringLiteral("CAST(COALESCE(SUM(%1), 0) AS BIGINT)").arg(column);
    db::Statement statement =
        db.prepare(QStringLiteral("SELECT %1 FROM %2").arg(parts.join(QStringLiteral(", ")), table));
    QList<qint64> figures;
    // When no row comes back the list stays empty, and the callers read the missing count as -1.
    if (statement.step()) {
        for (int i = 0; i < parts.size(); ++i)
            figures << statement.columnInt64(i);
    }
    statement.reset();
    return figures;
}

qint64 serverTableCount(db::Connection& server)
{
    return server
        .scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                               "current_schema()"))
        .toLongLong();
}

void refuseUnlessEmpty(db::Connection& server)
{
    if (serverTableCount(server) != 0) {
        throw UserError(QStringLiteral("База на сервере не пуста — для переноса укажите новую пустую базу."));
    }
}

} // namespace

bool ServerTransferReport::matches() const
{
    for (const TransferTableCheck& check : tables) {
        if (!check.matches())
            return false;
    }
    // A report with no tables never matches, so an empty file is not taken for a successful
    // transfer.
    return !tables.isEmpty();
}

qint64 ServerTransferReport::rows() const
{
    qint64 total = 0;
    // This counts the server's rows, not the file's.
    for (const TransferTableCheck& check : tables)
        total += check.serverRows;
    return total;
}

ServerTransferReport transferToServer(const QString& databasePath, const db::ServerAddress& address,
                                      const TransferProgress& progress)
{
    db::Connection file(databasePath, db::Connection::Mode::ReadOnly);
    // One snapshot of the file for the copy and the check, whatever a till writes meanwhile.
    file.execute(QStringLiteral("BEGIN"));
    const qint64 fileVersion =
        file.scalar(QStringLiteral("SELECT MAX(version) FROM schema_migrations")).toLongLong();
    // The file must be at exactly the server schema's version. An empty schema_migrations yields a
    // null result, which reads as 0.
    if (fileVersion != db::server_schema::version()) {
        throw UserError(
            QStringLiteral("Файл базы другой версии, чем программа — откройте его в этой программе "
                           "и перенесите снова."));
    }

    const QString description =
        QStringLiteral("%1@%2:%3/%4").arg(address.user, address.host).arg(address.port).arg(address.database);
    db::Connection server(std::make_unique<db::PostgresConnectionEngine>(address), description);
    if (server.scalar(QStringLiteral("SELECT lower('ЁЯ') = 'ёя'")).toLongLong() != 1) {
        throw UserError(QStringLiteral("База на сервере создана без русской кодировки — создайте её заново "
                                       "с кодировкой UTF8 и локалью C.UTF-8."));
    }
    // This is checked early to refuse a busy database before any work. It is checked again under
    // the lock, because a till may have created tables in between.
    refuseUnlessEmpty(server);

    const QStringList tables = fileTables(file);
    // Each table is counted twice, once while copied and once while checked. For example, 12
    // tables give a total of 24.
    const int total = int(tables.size()) * 2;
    int done = 0;
    db::TransactionStack transaction;
    // Schema and rows are written inside one transaction on the server.
    transaction.run(server, [&] {
        // The same lock a till takes to make the schema, so none starts on the database meanwhile.
        server.scalar(QStringLiteral("SELECT pg_advisory_xact_lock(7391)"));
        refuseUnlessEmpty(server);
        server.execute(db::server_schema::statements());
        // The callback fires once per table, so done runs from 0 up to the table count while
        // copying.
        db::server_schema::copyRows(file, server, [&](const QString& table) {
            if (progress)
                progress(done, total, table);
            ++done;
        });
    });

    ServerTransferReport report;
    for (const QString& table : tables) {
        if (progress)
            progress(done, total, table);
        ++done;
        // Each table's figures come from the file's snapshot and from the server's data after the
        // copy.
        const QStringList money = moneyColumns(file, table);
        const QList<qint64> before = tableFigures(file, table, money);
        const QList<qint64> after = tableFigures(server, table, money);
        TransferTableCheck check;
        check.table = table;
        // -1 marks a side whose count could not be read.
        check.fileRows = before.value(0, -1);
        check.serverRows = after.value(0, -1);
        // Money sums start at index 1, because index 0 is the row count.
        for (int i = 1; i < before.size(); ++i)
            check.fileMoney += before[i];
        for (int i = 1; i < after.size(); ++i)
            check.serverMoney += after[i];
        // Sums are compared column by column, so two columns that differ by opposite amounts still
        // fail even though their totals agree.
        check.moneyMatches = before.mid(1) == after.mid(1);
        report.tables << check;
    }
    // The read transaction ends only after the check, so the copy and the check both saw the same
    // state of the file.
    file.execute(QStringLiteral("COMMIT"));
    if (progress)
        progress(total, total, QString());
    return report;
}

} // namespace vildo
