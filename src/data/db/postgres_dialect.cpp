/*
 * Rewrites one SQL statement written for SQLite into a form PostgreSQL accepts. Each pass edits
 * the text but searches only codeOnly's copy, in which literals, quoted names and line comments
 * are blanked at the same length. Offsets found in the copy therefore match the text, and nothing
 * inside a string is rewritten. translate runs the passes in a fixed order: function and type
 * rewrites, subquery names, join and grouping fixes, word swaps, INSERT handling, and last the ?
 * to $n placeholders and the LIMIT rewrite that matches them. The result also tells the caller
 * whether to skip the statement and whether it returns an id.
 */
#include "data/db/postgres_dialect.h"

#include <QByteArrayList>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cctype>

namespace vildo::db::postgres_dialect {

namespace {

// Letters, digits, underscore and every byte from 0x80 up count as word bytes, so a multi-byte
// UTF-8 name is never split.
bool wordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (static_cast<unsigned char>(c) >= 0x80);
}

// The text with string literals, quoted names and comments blanked out (same length), so that searches
// for keywords and brackets never look inside them.
QByteArray codeOnly(const QByteArray& sql)
{
    // A copy of the same length, so each position in code points at the same byte in sql.
    QByteArray code = sql;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        // The quote bytes themselves stay and only what is between them is blanked. A doubled
        // quote, as in 'it''s', is an escape and does not end the run. An unclosed quote blanks to
        // the end of the text.
        if (c == '\'' || c == '"') {
            qsizetype end = i + 1;
            while (end < sql.size()) {
                if (sql[end] == c) {
                    if (end + 1 < sql.size() && sql[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            for (qsizetype k = i + 1; k < std::min(end, sql.size()); ++k)
                code[k] = ' ';
            // i lands on the closing quote, and the loop's ++i moves past it.
            i = end;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            qsizetype end = sql.indexOf('\n', i);
            if (end < 0)
                end = sql.size();
            for (qsizetype k = i; k < end; ++k)
                code[k] = ' ';
            i = end;
        }
    }
    return code;
}

// The position of the word (whole, case-insensitive) in code at or after from, or -1.
qsizetype findWord(const QByteArray& code, const QByteArray& word, qsizetype from)
{
    // word must be given in upper case, since matching is done on the upper-cased copy. A match
    // counts only with no word byte on either side, so "ID" is found in "id, name" but not in
    // "paid" or "id_x".
    const QByteArray upper = code.toUpper();
    for (qsizetype at = upper.indexOf(word, from); at >= 0; at = upper.indexOf(word, at + 1)) {
        const bool before = at == 0 || !wordChar(upper[at - 1]);
        const bool after = at + word.size() >= upper.size() || !wordChar(upper[at + word.size()]);
        if (before && after)
            return at;
    }
    return -1;
}

// The closing bracket matching the one at open, or -1.
qsizetype closingBracket(const QByteArray& code, qsizetype open)
{
    // Expects open to be at a '(' and counts it as depth 1. In "(a(b))" the ')' at index 5 brings
    // depth back to 0 and is returned.
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        if (code[i] == '(')
            ++depth;
        else if (code[i] == ')' && --depth == 0)
            return i;
    }
    return -1;
}

// Top-level comma positions between open and close.
QList<qsizetype> topCommas(const QByteArray& code, qsizetype open, qsizetype close)
{
    QList<qsizetype> commas;
    int depth = 0;
    // Commas inside nested brackets are skipped, so "(a, f(b, c))" yields only the comma after a.
    for (qsizetype i = open + 1; i < close; ++i) {
        if (code[i] == '(')
            ++depth;
        else if (code[i] == ')')
            --depth;
        else if (code[i] == ',' && depth == 0)
            commas.append(i);
    }
    return commas;
}

// Applies edit to every call of the function name (a word followed by "("), from the last to the first,
// so earlier positions stay valid. edit gets the sql, the code, the name's position and its brackets.
template <typename Edit> void eachCall(QByteArray& sql, const QByteArray& name, Edit edit)
{
    // All call positions are found first on one copy, then edited from last to first. An edit
    // changes text only at or after its own call, so the earlier positions still hold.
    QList<qsizetype> calls;
    const QByteArray code = codeOnly(sql);
    for (qsizetype at = findWord(code, name, 0); at >= 0; at = findWord(code, name, at + 1)) {
        qsizetype open = at + name.size();
        // Spaces are allowed between the name and its bracket, so "MAX (a, b)" is a call too.
        while (open < code.size() && code[open] == ' ')
            ++open;
        if (open < code.size() && code[open] == '(')
            calls.append(at);
    }
    std::reverse(calls.begin(), calls.end());
    for (qsizetype at : calls) {
        // The blanked copy is rebuilt before each edit, because the previous edit changed the text
        // after this call. In MAX(MAX(a, b), c) the inner call is edited first, and the outer one
        // is then read from the new text.
        const QByteArray current = codeOnly(sql);
        const qsizetype open = current.indexOf('(', at);
        const qsizetype close = closingBracket(current, open);
        // An unclosed bracket gives -1 and the call is skipped.
        if (close > open)
            edit(sql, current, at, open, close);
    }
}

// Each search resumes after the inserted text, so a replacement that contains the word is not
// matched again. LIKE becomes ILIKE at position at, and searching from at + 5 skips the LIKE
// inside it.
void replaceWords(QByteArray& sql, const QByteArray& word, const QByteArray& with)
{
    for (qsizetype at = findWord(codeOnly(sql), word, 0); at >= 0;
         at = findWord(codeOnly(sql), word, at + with.size()))
        sql.replace(at, word.size(), with);
}

// Turns ? placeholders outside literals into $n. ?N keeps its number and a bare ? takes one above
// the highest so far. Tracing "a = ? AND b = ?3 AND c = ?": the first gives $1, then $3, then $4.
QByteArray placeholders(const QByteArray& sql)
{
    const QByteArray code = codeOnly(sql);
    QByteArray out;
    out.reserve(sql.size() + 16);
    int highest = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (code[i] != '?') {
            out += sql[i];
            continue;
        }
        qsizetype end = i + 1;
        while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end])))
            ++end;
        const int number = end > i + 1 ? sql.mid(i + 1, end - i - 1).toInt() : highest + 1;
        highest = std::max(highest, number);
        out += '$' + QByteArray::number(number);
        i = end - 1;
    }
    return out;
}

// Wraps the operand just before COLLATE CASEFOLD in a casefold call and collates it as "C". The
// operand is the run of word bytes and dots, so "p.name COLLATE CASEFOLD" becomes
// "casefold(p.name) COLLATE "C"". Each search starts again from the beginning, which ends because
// the new text no longer contains the phrase.
void collateCasefold(QByteArray& sql)
{
    static const QByteArray collate = "COLLATE CASEFOLD";
    for (qsizetype at = codeOnly(sql).toUpper().indexOf(collate); at >= 0;
         at = codeOnly(sql).toUpper().indexOf(collate)) {
        qsizetype end = at;
        while (end > 0 && sql[end - 1] == ' ')
            --end;
        qsizetype start = end;
        while (start > 0 && (wordChar(sql[start - 1]) || sql[start - 1] == '.'))
            --start;
        const QByteArray operand = sql.mid(start, end - start);
        sql.replace(start, at + collate.size() - start, "casefold(" + operand + ") COLLATE \"C\"");
    }
}

// PostgreSQL 15 wants a name for every subquery in FROM; the file does not.
void nameSubqueries(QByteArray& sql)
{
    // A word after a FROM subquery's closing bracket that is one of these clauses, or no word at
    // all, means the subquery has no alias. "FROM (SELECT ...) WHERE" becomes "FROM (SELECT ...)
    // AS subquery_1 WHERE". "(SELECT ...) t" and "(SELECT ...) AS t" are left alone.
    static const QList<QByteArray> clauses = {"WHERE",  "GROUP",  "ORDER",  "LIMIT",    "JOIN",
                                              "LEFT",   "INNER",  "CROSS",  "UNION",    "ON",
                                              "HAVING", "WINDOW", "EXCEPT", "INTERSECT"};
    int named = 0;
    // The alias is inserted after this FROM, so resuming the search just past it still finds every
    // later FROM, each numbered in turn.
    for (qsizetype at = findWord(codeOnly(sql), "FROM", 0); at >= 0;
         at = findWord(codeOnly(sql), "FROM", at + 4)) {
        const QByteArray code = codeOnly(sql);
        qsizetype open = at + 4;
        while (open < code.size() && code[open] == ' ')
            ++open;
        if (open >= code.size() || code[open] != '(')
            continue;
        const qsizetype close = closingBracket(code, open);
        if (close < 0)
            continue;
        qsizetype next = close + 1;
        while (next < code.size() && code[next] == ' ')
            ++next;
        qsizetype end = next;
        while (end < code.size() && wordChar(code[end]))
            ++end;
        const QByteArray word = code.mid(next, end - next).toUpper();
        if (word.isEmpty() || clauses.contains(word))
            sql.insert(close + 1, " AS subquery_" + QByteArray::number(++named));
    }
}

// datetime(moment, '+5 minutes'): the moment moved, as UTC text.
void shiftedMoments(QByteArray& sql)
{
    // Only datetime calls with exactly two arguments are rewritten; datetime('now') has no comma
    // and is handled later in translate. For example, datetime(created_at, '+5 minutes') becomes
    // to_char(CAST(created_at AS timestamp) + CAST('+5 minutes' AS interval), 'YYYY-MM-DD
    // HH24:MI:SS').
    eachCall(sql, "DATETIME",
             [](QByteArray& text, const QByteArray& code, qsizetype at, qsizetype open, qsizetype close) {
                 const QList<qsizetype> commas = topCommas(code, open, close);
                 if (commas.size() != 1)
                     return;
                 const QByteArray moment = text.mid(open + 1, commas[0] - open - 1).trimmed();
                 const QByteArray shift = text.mid(commas[0] + 1, close - commas[0] - 1).trimmed();
                 text.replace(at, close + 1 - at,
                              "to_char(CAST(" + moment + " AS timestamp) + CAST(" + shift +
                                  " AS interval), 'YYYY-MM-DD HH24:MI:SS')");
             });
}

} // namespace

Translated translate(const QByteArray& input, const QSet<QByteArray>& identityTables)
{
    Translated result;
    // Surrounding whitespace and any number of trailing semicolons are dropped before the passes
    // run.
    QByteArray sql = input.trimmed();
    while (sql.endsWith(';'))
        sql.chop(1);
    const QByteArray head = codeOnly(sql).simplified().toUpper();
    if (head.startsWith("PRAGMA")) {
        result.nothing = true;
        return result;
    }

    collateCasefold(sql);
    // Only calls with more than one argument change. MAX(a, 0) becomes GREATEST(a, 0), while the
    // aggregate MAX(a) stays. The replaced span runs from the name to its bracket, so spaces
    // before the bracket go too.
    for (const char* name : {"MAX", "MIN"}) {
        eachCall(
            sql, name,
            [name](QByteArray& text, const QByteArray& code, qsizetype at, qsizetype open, qsizetype close) {
                if (!topCommas(code, open, close).isEmpty())
                    text.replace(at, open - at, qstrcmp(name, "MAX") == 0 ? "GREATEST" : "LEAST");
            });
    }
    // The first argument is cast to NUMERIC, so ROUND(x, 2) becomes ROUND(CAST(x AS NUMERIC), 2).
    // The closing text goes in first, at the later position, so open + 1 still points at the right
    // place for the second insert.
    eachCall(sql, "ROUND",
             [](QByteArray& text, const QByteArray& code, qsizetype, qsizetype open, qsizetype close) {
                 const QList<qsizetype> commas = topCommas(code, open, close);
                 const qsizetype end = commas.isEmpty() ? close : commas.first();
                 text.insert(end, " AS NUMERIC)");
                 text.insert(open + 1, "CAST(");
             });
    // Runs after ROUND, whose added CAST ends in NUMERIC and is left as it is. "AS INTEGER"
    // becomes "AS BIGINT" by replacing the seven bytes before the bracket, and "AS REAL" becomes
    // "AS DOUBLE PRECISION" the same way.
    eachCall(sql, "CAST",
             [](QByteArray& text, const QByteArray& code, qsizetype, qsizetype open, qsizetype close) {
                 const QByteArray inner = code.mid(open, close - open).toUpper();
                 if (inner.endsWith(" AS INTEGER"))
                     text.replace(close - 7, 7, "BIGINT");
                 else if (inner.endsWith(" AS REAL"))
                     text.replace(close - 4, 4, "DOUBLE PRECISION");
             });
    nameSubqueries(sql);
    {
        // "CROSS JOIN … ON" fixes the file's join order; the server wants a plain JOIN for it.
        static const QRegularExpression crossOn(
            QStringLiteral("\\bCROSS JOIN (\\w+(?: AS)?(?: \\w+)?) ON\\b"),
            QRegularExpression::CaseInsensitiveOption);
        sql = QString::fromUtf8(sql).replace(crossOn, QStringLiteral("JOIN \\1 ON")).toUtf8();
        // "GROUP BY +x" keeps the file off an index; on the server it would be another expression than x.
        static const QRegularExpression groupPlus(QStringLiteral("\\bGROUP BY \\+"),
                                                  QRegularExpression::CaseInsensitiveOption);
        sql = QString::fromUtf8(sql).replace(groupPlus, QStringLiteral("GROUP BY ")).toUtf8();
    }
    shiftedMoments(sql);
    // Swaps single words outside literals. LIKE becomes ILIKE, which matches regardless of case as
    // SQLite's LIKE does for ASCII letters.
    replaceWords(sql, "IFNULL", "COALESCE");
    replaceWords(sql, "INSTR", "STRPOS");
    replaceWords(sql, "JSON_EACH", "vildo_json_ids");
    replaceWords(sql, "LIKE", "ILIKE");
    {
        static const QByteArray now = "datetime('now')";
        // The search resumes at the same position, because the replacement no longer contains the
        // needle.
        for (qsizetype at = sql.indexOf(now); at >= 0; at = sql.indexOf(now, at))
            sql.replace(at, now.size(), "to_char(timezone('UTC', now()), 'YYYY-MM-DD HH24:MI:SS')");
    }

    const QByteArray code = codeOnly(sql).toUpper();
    if (code.startsWith("INSERT OR IGNORE ")) {
        // Removing ten bytes from index 7 turns "INSERT OR IGNORE INTO t" into "INSERT INTO t".
        // The test runs on code that is not simplified, so it matches only with single spaces. ON
        // CONFLICT is appended before any RETURNING below, the order PostgreSQL requires.
        sql.remove(7, 10);
        sql += " ON CONFLICT DO NOTHING";
    }
    const QByteArray words = codeOnly(sql).simplified().toUpper();
    if (words.startsWith("INSERT INTO ") && findWord(words, "RETURNING", 0) < 0) {
        // Skips "INSERT INTO " and reads the table name up to the first byte that is neither a
        // word byte nor a double quote, then lower-cases it and drops the quotes.
        QByteArray table = words.mid(12);
        qsizetype end = 0;
        while (end < table.size() && (wordChar(table[end]) || table[end] == '"'))
            ++end;
        table = table.left(end).toLower().replace("\"", "");
        if (identityTables.contains(table)) {
            sql += " RETURNING id";
            result.returnsId = true;
            // The first bracket pair is taken as the column list. An ID word in it means the
            // statement supplies the id itself; for example, INSERT INTO organizations (id, name,
            // ...) sets explicitIdTable to organizations.
            const qsizetype open = words.indexOf('(');
            const qsizetype close = open < 0 ? -1 : words.indexOf(')', open);
            if (close > open && findWord(words.mid(open, close - open), "ID", 0) >= 0)
                result.explicitIdTable = table;
        }
    }
    // Placeholders are numbered last, after every pass that may add or move text.
    result.sql = placeholders(sql);
    // The file reads LIMIT -1 as no limit at all; the server reads NULL so.
    static const QRegularExpression limit(QStringLiteral("\\bLIMIT \\$(\\d+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Runs after placeholders because it matches their $n form; LIMIT $2 becomes LIMIT NULLIF($2,
    // -1).
    result.sql =
        QString::fromUtf8(result.sql).replace(limit, QStringLiteral("LIMIT NULLIF($\\1, -1)")).toUtf8();
    return result;
}

} // namespace vildo::db::postgres_dialect
