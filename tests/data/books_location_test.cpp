// Where this computer finds the shop's books: remembered locally, the password only in an owner-only file.
#include "core/errors.h"
#include "data/services/database_service_location.h"
#include "fixtures/temp_dir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vildo {
namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file reads as
// holding nothing.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A location whose user name holds a colon and whose database name is Cyrillic, both of which the
// password file must carry intact.
BooksLocation serverLocation(const QString& password)
{
    BooksLocation location;
    location.kind = BooksLocation::Kind::server;
    location.server.host = QStringLiteral("192.168.1.10");
    location.server.port = 5433;
    location.server.database = QStringLiteral("магазин");
    location.server.user = QStringLiteral("kassa:2");
    location.server.password = password;
    location.server.rootCertificate = QStringLiteral("/etc/vildo/root.crt");
    return location;
}

TEST(BooksLocationStore, RemembersTheServerWithItsPasswordOnlyInAnOwnerOnlyFile)
{
    test::TempDir dir;
    const BooksLocationStore store(dir.path(QStringLiteral("config")));
    // Nothing saved yet, so the stored choice falls back to the file kind.
    EXPECT_EQ(store.load().kind, BooksLocation::Kind::file);

    // Another server's line is kept when this one is saved, and saved again.
    {
        // A different database name gives a line of its own in the password file, which later
        // saves must keep: that is the second of the two lines counted below.
        BooksLocation elsewhere = serverLocation(QStringLiteral("другой"));
        elsewhere.server.database = QStringLiteral("склад");
        store.save(elsewhere);
    }
    // Colons and backslashes in both passwords exercise the escaping; the second save must replace
    // the first one's line, not add a third.
    store.save(serverLocation(QStringLiteral("пароль:с\\знаками")));
    store.save(serverLocation(QStringLiteral("новый:пароль\\")));

    const BooksLocation loaded = store.load();
    EXPECT_EQ(loaded.kind, BooksLocation::Kind::server);
    EXPECT_EQ(loaded.server.host, QStringLiteral("192.168.1.10"));
    EXPECT_EQ(loaded.server.port, 5433);
    EXPECT_EQ(loaded.server.database, QStringLiteral("магазин"));
    EXPECT_EQ(loaded.server.user, QStringLiteral("kassa:2"));
    EXPECT_EQ(loaded.server.rootCertificate, QStringLiteral("/etc/vildo/root.crt"));
    EXPECT_EQ(loaded.server.password, QStringLiteral("новый:пароль\\"));

    // The settings file must not hold the password text.
    EXPECT_FALSE(contents(store.settingsPath()).contains("пароль"));
    const QByteArray passwords = contents(store.passwordFilePath());
    // libpq's own format, one line per server, the old password gone.
    EXPECT_EQ(passwords.count('\n'), 2);
    // Fields are host:port:database:user:password with ":" written as "\:" and "\" as "\\", so the
    // user kassa:2 becomes kassa\:2 and a trailing "\" becomes "\\".
    EXPECT_TRUE(passwords.contains(
        QStringLiteral("192.168.1.10:5433:магазин:kassa\\:2:новый\\:пароль\\\\\n").toUtf8()));
    EXPECT_FALSE(passwords.contains(QStringLiteral("знаками").toUtf8()));
    // No read or write bits for group or others; the owner's bits are not checked.
    EXPECT_EQ(QFileInfo(store.passwordFilePath()).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                   QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // Back to the file: the server's settings stay for the next time, the choice is the file.
    BooksLocation file;
    // A default BooksLocation selects the file again; the server line already written is not
    // checked here.
    store.save(file);
    EXPECT_EQ(store.load().kind, BooksLocation::Kind::file);
}

TEST(BooksLocationStore, RemembersTheTillsRegisterForEachServer)
{
    test::TempDir dir;
    const BooksLocationStore store(dir.path(QStringLiteral("config")));
    // The two keys differ only in the database name, and each keeps its own register number.
    const QString shop = QStringLiteral("kassa@192.168.1.10:5432/магазин");
    const QString other = QStringLiteral("kassa@192.168.1.10:5432/склад");
    // A key never saved gives nullopt, not 0.
    EXPECT_EQ(store.cashRegister(shop), std::nullopt);
    store.saveCashRegister(shop, 3);
    store.saveCashRegister(other, 7);
    EXPECT_EQ(store.cashRegister(shop), 3);
    EXPECT_EQ(store.cashRegister(other), 7);
    // The choice of where the books are is untouched by it.
    store.save(serverLocation(QStringLiteral("пароль")));
    EXPECT_EQ(store.cashRegister(shop), 3);
    EXPECT_EQ(store.load().server.database, QStringLiteral("магазин"));
}

TEST(BooksLocationStore, ServerOptionOnTheCommandLine)
{
    // Space-separated key=value pairs; spaces at both ends and doubled between pairs are skipped.
    const db::ServerAddress parsed = parseServerOption(
        QStringLiteral(" host=/tmp/pg port=5440  dbname=shop user=kassa sslrootcert=/r.crt "));
    EXPECT_EQ(parsed.host, QStringLiteral("/tmp/pg"));
    EXPECT_EQ(parsed.port, 5440);
    EXPECT_EQ(parsed.database, QStringLiteral("shop"));
    EXPECT_EQ(parsed.user, QStringLiteral("kassa"));
    EXPECT_EQ(parsed.rootCertificate, QStringLiteral("/r.crt"));
    // Without port= the port is 5432.
    EXPECT_EQ(parseServerOption(QStringLiteral("host=db dbname=shop user=k")).port, 5432);

    // Each text must be refused with exactly this sentence: a password, an unknown key named in
    // the message, and missing host, dbname or user, where an empty text counts as missing all
    // three.
    const struct
    {
        const char* text;
        const char* sentence;
    } refused[] = {
        {"host=db dbname=shop user=k password=secret",
         "Пароль сервера в командной строке видят другие пользователи компьютера — введите его на экране "
         "запуска."},
        {"host=db dbname=shop user=k sslmode=disable",
         "Не понятно «sslmode=disable» в описании сервера — пишите host=…, port=…, dbname=…, user=… и "
         "sslrootcert=…."},
        {"host=db user=k", "В описании сервера нужны host=…, dbname=… и user=…."},
        {"", "В описании сервера нужны host=…, dbname=… и user=…."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        try {
            parseServerOption(QString::fromUtf8(c.text));
            // Reached only if the parser returned, which counts as a failure.
            ADD_FAILURE() << "accepted";
        } catch (const UserError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.sentence));
        }
    }
}

} // namespace
} // namespace vildo
