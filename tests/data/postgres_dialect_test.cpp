#include "data/db/postgres_dialect.h"

#include <gtest/gtest.h>

using namespace vildo::db;

namespace {

// One row of the table: the SQLite input and the exact text the server must receive.
struct DialectCase
{
    const char* sqlite;
    const char* postgres;
};

// The program's SQL is written once; each difference the server needs is one row here.
TEST(PostgresDialect, TranslatesOnlyOutsideTextsAndNames)
{
    // Tables whose ids the server makes. Inserts into them gain RETURNING id, while inserts into
    // settings, which is not listed, gain nothing.
    const QSet<QByteArray> identities{"sales", "audit_log"};
    // Worked placeholder example: in "SELECT ?2, ?" the numbered ?2 becomes $2, and the bare ?
    // follows the highest number seen so far, giving $3. Question marks inside quoted texts and
    // quoted names are left alone.
    const DialectCase cases[] = {
        // placeholders: numbered ones keep their number, a bare one follows the highest so far
        {"SELECT a FROM t WHERE a = ? AND b = ?", "SELECT a FROM t WHERE a = $1 AND b = $2"},
        {"SELECT a FROM t WHERE a >= ?1 AND a < ?2 OR b = ?1",
         "SELECT a FROM t WHERE a >= $1 AND a < $2 OR b = $1"},
        {"SELECT ?2, ?", "SELECT $2, $3"},
        {"SELECT 'why?' || ? FROM \"odd?\"", "SELECT 'why?' || $1 FROM \"odd?\""},
        {"SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1"},
        // case-insensitive Cyrillic order and search
        {"SELECT name FROM p ORDER BY name COLLATE CASEFOLD, id",
         "SELECT name FROM p ORDER BY casefold(name) COLLATE \"C\", id"},
        {"SELECT 1 FROM p ORDER BY p.name COLLATE CASEFOLD",
         "SELECT 1 FROM p ORDER BY casefold(p.name) COLLATE \"C\""},
        {"SELECT 1 WHERE casefold(name) LIKE casefold(?1) ESCAPE '\\'",
         "SELECT 1 WHERE casefold(name) ILIKE casefold($1) ESCAPE '\\'"},
        // two-argument MAX/MIN are scalar; one-argument ones stay aggregates
        {"SELECT SUM(MAX(qty - r, 0)), MAX(id), min(a, b) FROM t",
         "SELECT SUM(GREATEST(qty - r, 0)), MAX(id), LEAST(a, b) FROM t"},
        {"SELECT MAX(COALESCE(a, 1)) FROM t", "SELECT MAX(COALESCE(a, 1)) FROM t"},
        // halves round away from zero as in the file; whole numbers stay 64-bit
        {"SELECT ROUND(a * 1.5), ROUND(b, 2)",
         "SELECT ROUND(CAST(a * 1.5 AS NUMERIC)), ROUND(CAST(b AS NUMERIC), 2)"},
        {"SELECT CAST(SUM(q) * 1000 AS INTEGER), CAST(x AS REAL)",
         "SELECT CAST(SUM(q) * 1000 AS BIGINT), CAST(x AS DOUBLE PRECISION)"},
        {"SELECT IFNULL(a, 0), instr(a, 'x')", "SELECT COALESCE(a, 0), STRPOS(a, 'x')"},
        {"SELECT id FROM p WHERE id IN (SELECT value FROM json_each(?))",
         "SELECT id FROM p WHERE id IN (SELECT value FROM vildo_json_ids($1))"},
        {"UPDATE s SET closed_at = datetime('now')",
         "UPDATE s SET closed_at = to_char(timezone('UTC', now()), 'YYYY-MM-DD HH24:MI:SS')"},
        {"SELECT a FROM t ORDER BY a LIMIT ?", "SELECT a FROM t ORDER BY a LIMIT NULLIF($1, -1)"},
        {"SELECT datetime(?, '+' || i || ' minutes') FROM n",
         "SELECT to_char(CAST($1 AS timestamp) + CAST('+' || i || ' minutes' AS interval), 'YYYY-MM-DD "
         "HH24:MI:SS') "
         "FROM n"},
        {"SELECT 1 FROM sales s CROSS JOIN sale_items si ON si.sale_id = s.id CROSS JOIN t",
         "SELECT 1 FROM sales s JOIN sale_items si ON si.sale_id = s.id CROSS JOIN t"},
        {"SELECT r.sale_id, SUM(q) FROM r WHERE +archived = 0 GROUP BY +r.sale_id",
         "SELECT r.sale_id, SUM(q) FROM r WHERE +archived = 0 GROUP BY r.sale_id"},
        // every subquery in FROM has a name on the server
        {"SELECT SUM(x) FROM (SELECT 1 AS x UNION ALL SELECT 2) GROUP BY x",
         "SELECT SUM(x) FROM (SELECT 1 AS x UNION ALL SELECT 2) AS subquery_1 GROUP BY x"},
        {"SELECT d.id FROM (SELECT id FROM documents) d JOIN x ON x.id = d.id",
         "SELECT d.id FROM (SELECT id FROM documents) d JOIN x ON x.id = d.id"},
        // inserts: the new id comes back from tables whose ids the server makes
        {"INSERT INTO sales (total_minor) VALUES (?)",
         "INSERT INTO sales (total_minor) VALUES ($1) RETURNING id"},
        {"INSERT INTO settings (key, value) VALUES (?, ?)",
         "INSERT INTO settings (key, value) VALUES ($1, $2)"},
        {"INSERT OR IGNORE INTO settings (key, value) VALUES (?, ?);",
         "INSERT INTO settings (key, value) VALUES ($1, $2) ON CONFLICT DO NOTHING"},
        {"INSERT INTO audit_log (id) VALUES (?) RETURNING id",
         "INSERT INTO audit_log (id) VALUES ($1) RETURNING id"},
        {"INSERT INTO audit_log (id, action) VALUES (?, ?)",
         "INSERT INTO audit_log (id, action) VALUES ($1, $2) RETURNING id"},
        // words inside texts are the shop's, not SQL
        {"SELECT 'MAX(1, 2) LIKE ?' FROM t", "SELECT 'MAX(1, 2) LIKE ?' FROM t"},
    };
    for (const DialectCase& c : cases) {
        const auto translated = postgres_dialect::translate(c.sqlite, identities);
        EXPECT_EQ(translated.sql.toStdString(), std::string(c.postgres)) << c.sqlite;
        // explicitIdTable must be set exactly when an id comes back and the input lists id among
        // its columns. The audit_log insert of (id, action) sets it. The sales insert returns an
        // id but names no id column, so it leaves the flag empty.
        EXPECT_EQ(!translated.explicitIdTable.isEmpty(),
                  translated.returnsId && QByteArray(c.sqlite).contains("(id"));
        // returnsId is true only where translation added RETURNING id. The audit_log insert that
        // already says RETURNING keeps its own clause and reports false.
        EXPECT_EQ(translated.returnsId, QByteArray(c.postgres).endsWith(" RETURNING id") &&
                                            !QByteArray(c.sqlite).contains("RETURNING"))
            << c.sqlite;
    }
    EXPECT_TRUE(postgres_dialect::translate("PRAGMA foreign_keys = ON", identities).nothing);
}

} // namespace
