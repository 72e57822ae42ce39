#include "data/db/schema_utils.h"

#include "data/db/sqlite.h"

namespace vildo::db {

bool tableExists(Connection& db, const QString& table)
{
    // On a server, table_schema = current_schema() limits the check to the schema the connection
    // works in, so a table of the same name in another schema does not count.
    if (db.isServer()) {
        return db
            .scalar(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() "
                                   "AND table_name = ?"),
                    {table})
            .isValid();
    }
    // scalar gives an invalid QVariant when no row comes back, so isValid() is true only when the
    // table is there.
    return db
        .scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? LIMIT 1"),
                {table})
        .isValid();
}

DatabaseContents databaseContents(Connection& db)
{
    QSet<QString> tables;
    auto statement = db.prepare(
        db.isServer() ? QStringLiteral("SELECT table_name FROM information_schema.tables "
                                       "WHERE table_schema = current_schema()")
                      : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    while (statement.step())
        tables.insert(statement.columnText(0));
    if (tables.isEmpty())
        return DatabaseContents::empty;
    // A schema_migrations table settles the matter at once; otherwise a database with tables but
    // without all four of the tables below is foreign.
    if (tables.contains(QStringLiteral("schema_migrations")))
        return DatabaseContents::program;
    for (const char* table : {"products", "sales", "employees", "settings"}) {
        if (!tables.contains(QString::fromLatin1(table)))
            return DatabaseContents::foreign;
    }
    return DatabaseContents::program;
}

QSet<QString> tableColumns(Connection& db, const QString& table)
{
    QSet<QString> columns;
    // table_xinfo also lists generated columns, which table_info leaves out.
    auto statement = db.prepare(
        db.isServer() ? QStringLiteral("SELECT column_name FROM information_schema.columns "
                                       "WHERE table_schema = current_schema() AND table_name = ?")
                      : QStringLiteral("SELECT name FROM pragma_table_xinfo(?)"));
    statement.bind(1, table);
    while (statement.step())
        columns.insert(statement.columnText(0));
    return columns;
}

void addColumnIfMissing(Connection& db, const QString& table, const QString& column,
                        const QString& declaration)
{
    if (!tableExists(db, table) || tableColumns(db, table).contains(column))
        return;
    // The names are spliced in with arg because a statement cannot bind identifiers; a repeated
    // call finds the column and returns at the check above.
    db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, declaration));
}

} // namespace vildo::db
