#pragma once

// Storage layer: the shop's books on a PostgreSQL server, at the newest schema version.

#include <QString>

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

// The statements themselves (PostgreSQL's dialect).
QString statements();

} // namespace server_schema

} // namespace vildo::db
