#include "data/services/database_service_schema.h"

#include "data/db/read_indexes.h"
#include "data/db/sqlite.h"

#include <algorithm>

namespace vildo::database_schema {

namespace {

bool isTight(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',') || c == QLatin1Char(';');
}

// The closing mark of a quote that opens with `c`, or a null character.
QChar closingQuote(QChar c)
{
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
        return c;
    if (c == QLatin1Char('['))
        return QLatin1Char(']');
    return {};
}

// The statement with every run of blanks outside quotes made one space, and none beside brackets and commas,
// so line breaks and indents of the same statement compare equal.
QString normalised(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    bool blank = false;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        if (blank && !out.isEmpty() && !isTight(out.back()) && !isTight(c))
            out += QLatin1Char(' ');
        blank = false;
        out += c;
        quote = closingQuote(c);
    }
    return out;
}

// A table's statement with its columns and constraints in a fixed order: ALTER TABLE puts an added column at
// the end, so the same table made in another order of steps lists the same items differently.
QString tableShape(const QString& sql)
{
    const QString text = normalised(sql);
    QStringList items;
    QChar quote;
    int depth = 0;
    qsizetype open = -1;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        quote = closingQuote(c);
        if (!quote.isNull())
            continue;
        if (c == QLatin1Char('(')) {
            if (depth++ == 0) {
                open = i;
                start = i + 1;
            }
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0) {
                items << text.mid(start, i - start);
                std::sort(items.begin(), items.end());
                return text.left(open) + QLatin1Char('(') + items.join(QLatin1Char('\n')) + text.mid(i);
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            items << text.mid(start, i - start);
            start = i + 1;
        }
    }
    return text;
}

QString shapeOf(const QString& type, const QString& sql)
{
    return type == QLatin1String("table") ? tableShape(sql) : normalised(sql);
}

QString keyOf(const QString& type, const QString& name)
{
    return type + QLatin1Char(':') + name;
}

// The engine's own objects: the counters of AUTOINCREMENT, the statistics of ANALYZE and the indexes behind
// UNIQUE and PRIMARY KEY constraints. Nothing else may bear the engine's prefix.
bool isEngineObject(const QString& type, const QString& name, bool hasStatement)
{
    if (type == QLatin1String("table"))
        return name == QLatin1String("sqlite_sequence") || name.startsWith(QLatin1String("sqlite_stat"));
    return type == QLatin1String("index") && !hasStatement &&
           name.startsWith(QLatin1String("sqlite_autoindex_"));
}

QString describe(const QString& type, const QString& name)
{
    if (type == QLatin1String("table"))
        return QStringLiteral("чужая таблица «%1»").arg(name);
    if (type == QLatin1String("index"))
        return QStringLiteral("чужой индекс «%1»").arg(name);
    if (type == QLatin1String("trigger"))
        return QStringLiteral("чужой триггер «%1»").arg(name);
    if (type == QLatin1String("view"))
        return QStringLiteral("чужое представление «%1»").arg(name);
    return QStringLiteral("чужой объект «%1»").arg(name);
}

} // namespace

QString restoreLogStatement()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS restore_log ("
                          "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "at TEXT NOT NULL DEFAULT (datetime('now')), "
                          "source TEXT NOT NULL, "
                          "source_version INTEGER NOT NULL DEFAULT 0, "
                          "safety_copy TEXT NOT NULL DEFAULT '')");
}

Reference::Reference(db::MigrationList migrations) : m_migrations(std::move(migrations)) {}

const Reference::Objects& Reference::objectsAt(int version) const
{
    const auto found = m_byVersion.find(version);
    if (found != m_byVersion.end())
        return found->second;

    // Everything a database at this version holds: the migrations' objects, the read indexes made at every
    // start, and the log a restore adds.
    db::Connection memory(QStringLiteral(":memory:"));
    db::MigrationList steps;
    for (const auto& migration : m_migrations) {
        if (migration->version() <= version)
            steps.push_back(migration);
    }
    db::MigrationRunner(memory, {}, steps).run();
    db::ensureReadIndexes(memory);
    memory.execute(restoreLogStatement());

    Objects objects;
    auto statement = memory.prepare(QStringLiteral("SELECT type, name, sql FROM sqlite_master"));
    while (statement.step()) {
        const QString type = statement.columnText(0);
        const QString name = statement.columnText(1);
        if (isEngineObject(type, name, !statement.isNull(2)))
            continue;
        objects.insert(keyOf(type, name), shapeOf(type, statement.columnText(2)));
    }
    return m_byVersion.emplace(version, std::move(objects)).first->second;
}

QString Reference::foreignObject(db::Connection& file, int version) const
{
    const std::lock_guard lock(m_mutex);
    const bool firstProgram = version == 0;
    const Objects& known = objectsAt(std::max(version, 1));
    auto statement = file.prepare(QStringLiteral("SELECT type, name, sql FROM sqlite_master"));
    while (statement.step()) {
        const QString type = statement.columnText(0);
        const QString name = statement.columnText(1);
        if (isEngineObject(type, name, !statement.isNull(2)))
            continue;
        const auto found = known.constFind(keyOf(type, name));
        bool ours = found != known.cend();
        if (firstProgram)
            ours = ours && (type == QLatin1String("table") || type == QLatin1String("index"));
        else if (ours)
            ours = *found == shapeOf(type, statement.columnText(2));
        if (!ours)
            return describe(type, name);
    }
    return {};
}

} // namespace vildo::database_schema
