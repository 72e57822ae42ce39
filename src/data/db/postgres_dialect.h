#pragma once

// Storage layer: the program writes its SQL once, in SQLite's dialect; on a PostgreSQL server each statement
// is translated here, once per text (the connection caches statements by their text).

#include <QByteArray>
#include <QSet>

namespace vildo::db::postgres_dialect {

struct Translated
{
    QByteArray sql;
    // The translation added "RETURNING id" to an INSERT, so the new row's id can be read as SQLite's rowid.
    bool returnsId = false;
    // The INSERT names the id itself (the table's, when returnsId): the server's counter must then move past
    // it, as the file's does.
    QByteArray explicitIdTable;
    // A PRAGMA: the file's own settings, nothing to do on a server.
    bool nothing = false;
};

// Outside string literals and quoted names:
// - ? and ?N placeholders become $N;
// - "x COLLATE CASEFOLD" orders by casefold(x) in byte order;
// - two-argument MAX()/MIN() become GREATEST()/LEAST();
// - IFNULL → COALESCE, INSTR → STRPOS, json_each → vildo_json_ids (the program's JSON arrays are ids), CAST(…
// AS INTEGER/REAL) → BIGINT/DOUBLE PRECISION, ROUND over NUMERIC
//   (halves away from zero, as the file does), LIKE → ILIKE (SQLite's LIKE ignores case);
// - datetime('now') becomes the UTC text the file writes;
// - INSERT OR IGNORE → INSERT … ON CONFLICT DO NOTHING;
// - an INSERT into one of identityTables gets RETURNING id.
Translated translate(const QByteArray& sql, const QSet<QByteArray>& identityTables);

} // namespace vildo::db::postgres_dialect
