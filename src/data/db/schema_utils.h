#pragma once

#include <QSet>
#include <QString>

namespace vildo::db {

class Connection;

// Table and column names passed here are the program's own constants, never user input.
bool tableExists(Connection& db, const QString& table);
QSet<QString> tableColumns(Connection& db, const QString& table);
// What a database file holds: nothing yet, this program's shop (its migration record, or the tables
// every generation of the program has had), or something else that must not be touched.
enum class DatabaseContents
{
    empty,
    program,
    foreign,
};
DatabaseContents databaseContents(Connection& db);

// Adds the column when the table exists and lacks it; a missing table is not an error.
void addColumnIfMissing(Connection& db, const QString& table, const QString& column,
                        const QString& declaration);

} // namespace vildo::db
