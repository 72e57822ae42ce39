#include "data/db/casefold.h"
#include "data/db/sqlite.h"
#include "data/services/database_service.h"
#include "fixtures/temp_dir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vildo;

namespace {

struct SqliteTest : ::testing::Test
{
    test::TempDir dir;
    db::Connection db{dir.path(QStringLiteral("test.db"))};
};

// The fast path for Latin and Russian letters must agree with Qt's folding, and anything else still folds.
TEST_F(SqliteTest, CasefoldAgreesWithQtForEveryScript)
{
    const QStringList cases{
        QString(),
        QStringLiteral("Hello, World 123-%_"),
        QStringLiteral("МоЛоКо С вАнИлЬю «ВЕСНА» Ёлка ЁЖ ёж ЪЬЭЮЯ"),
        QString::fromUtf16(u"\u0400\u0401\u040F\u0450\u045F"),
        QString::fromUtf16(u"\u0460\u0461 Ѣ"), // older Cyrillic letters, past the fast range
        QStringLiteral("ΣΟΦΙΑ Straße ǅ"),
        QStringLiteral("Сыр ΩΜΕΓΑ"),
    };
    for (const QString& text : cases)
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT casefold(?)"), {text}).toString(), text.toCaseFolded())
            << text.toStdString();
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT casefold(NULL)")).isNull());
}

// Every character the UTF-8 path takes must come out as Qt folds it, and folded texts must order as the
// folded QStrings do, quotes, dashes and № included.
TEST(CasefoldTest, TheUtf8PathFoldsAndOrdersAsQtDoes)
{
    QList<char32_t> taken;
    for (char32_t code = 1; code < 0xC0; ++code)
        taken.append(code);
    for (char32_t code = 0x400; code <= 0x45F; ++code)
        taken.append(code);
    for (char32_t code = 0x2000; code <= 0x206F; ++code)
        taken.append(code);
    taken.append(0x2116);
    QByteArray folded;
    QStringList texts;
    for (const char32_t code : taken) {
        const QString text = QStringLiteral("Ab") + QString::fromUcs4(&code, 1) + QStringLiteral("Яz");
        const QByteArray utf8 = text.toUtf8();
        const bool fast =
            db::foldCyrillicAndAscii(reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()), folded);
        EXPECT_EQ(fast, code != 0xB5) << int(code);
        if (fast)
            EXPECT_EQ(QString::fromUtf8(folded), text.toCaseFolded()) << int(code);
        texts.append(text);
    }
    texts.append({QStringLiteral("Сыр «Ω»"), QStringLiteral("сыр «ω» "), QStringLiteral("µ"), QStringLiteral("Ѣ")});
    for (const QString& a : texts) {
        for (const QString& b : {texts.first(), texts.at(texts.size() / 2), texts.last(), QStringLiteral("сыр «")}) {
            const int expected = a.toCaseFolded().compare(b.toCaseFolded());
            const QByteArray left = a.toUtf8();
            const QByteArray right = b.toUtf8();
            const int order = db::compareFolded({left.constData(), size_t(left.size())},
                                                {right.constData(), size_t(right.size())});
            EXPECT_EQ((order > 0) - (order < 0), (expected > 0) - (expected < 0))
                << a.toStdString() << " / " << b.toStdString();
        }
    }
}

// Statements are kept by their text and used again: new binds give new results, one text can run nested
// inside itself, and a statement that failed is fine the next time.
TEST_F(SqliteTest, CachedStatementsStayCorrect)
{
    db.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);"
                              "INSERT INTO t (id, name) VALUES (1, 'a'), (2, 'b'), (3, 'c');"));
    const QString byId = QStringLiteral("SELECT name FROM t WHERE id = ?");
    const qint64 before = db.statementsPrepared();
    EXPECT_EQ(db.scalar(byId, {1}).toString(), QStringLiteral("a"));
    EXPECT_EQ(db.scalar(byId, {2}).toString(), QStringLiteral("b"));
    EXPECT_FALSE(db.scalar(byId, {9}).isValid());
    EXPECT_EQ(db.statementsPrepared(), before + 3);

    const QString all = QStringLiteral("SELECT id FROM t WHERE id >= ? ORDER BY id");
    auto outer = db.prepare(all);
    outer.bind(1, qint64(1));
    QList<qint64> pairs;
    while (outer.step()) {
        const auto inner = db.select(all, {outer.columnInt64(0)});
        pairs.append(outer.columnInt64(0) * 10 + inner.size());
    }
    EXPECT_EQ(pairs, (QList<qint64>{13, 22, 31}));

    const QString insert = QStringLiteral("INSERT INTO t (name) VALUES (?)");
    EXPECT_THROW(db.run(insert, {QStringLiteral("a")}), db::SqliteError);
    db.run(insert, {QStringLiteral("d")});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 4);
    // A schema change reaches a kept statement.
    db.execute(QStringLiteral("ALTER TABLE t ADD COLUMN note TEXT DEFAULT 'x'"));
    EXPECT_EQ(db.select(QStringLiteral("SELECT * FROM t WHERE id = ?"), {1}).first().size(), 3);
}

// A backup is a whole database on its own: everything written so far, with no write-ahead log beside it.
TEST(DatabaseBackupTest, CopyHoldsEverythingInOneFile)
{
    test::TempDir dir;
    DatabaseOptions options;
    options.homeFolder = dir.path(QStringLiteral("home"));
    auto service = DatabaseService::open(dir.path(QStringLiteral("data")), options);
    service->connection().run(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?)"),
                              {QStringLiteral("probe"), QStringLiteral("Проверка")});
    const QString path = service->backupSync();
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    db::Connection copy(path, db::Connection::Mode::ReadOnly);
    EXPECT_EQ(copy.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    EXPECT_EQ(
        copy.scalar(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {QStringLiteral("probe")})
            .toString(),
        QStringLiteral("Проверка"));
    EXPECT_EQ(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

} // namespace
