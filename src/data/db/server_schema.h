#pragma once

// Storage layer: the shop's books on a PostgreSQL server, at the newest schema version.

#include <QString>

#include <functional>

namespace vildo::db {

class Connection;

namespace server_schema {

// The schema version the statements below make; equal to the file's newest version (a test holds them
// together, table by table and column by column).
int version();

// Creates every table, index, function and trigger on an empty server database, copies the rows a new
// file starts with (stores, registers, categories, tax settings…) and records each migration in
// schema_migrations as the runner does. One transaction; a second till starting at the same moment waits
// and then finds the schema made.
void create(Connection& server);

// Copies every row of every table of the file (at this version) into the server's empty tables, parents before
// the rows that point at them, and sets the server's ids to go on after the copied ones. Runs in the caller's
// transaction; onTable hears each table's name before its rows go.
void copyRows(Connection& file, Connection& server, const std::function<void(const QString&)>& onTable = {});

// The statements themselves (PostgreSQL's dialect).
QString statements();

} // namespace server_schema

} // namespace vildo::db
