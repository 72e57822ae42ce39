#pragma once
// Storage layer: indexes that only speed up reads, kept outside the numbered migrations.

namespace vildo::db {

class Connection;

// Creates the indexes the period reports read through, when missing. They change no data and no schema
// version, so an older program opens the file as before; on a large shop the first call takes seconds.
void ensureReadIndexes(Connection& db);

} // namespace vildo::db
