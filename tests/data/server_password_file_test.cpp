/*
 * Checks that the password store keeps one password per server address and lets a second remember
 * for the same address replace the first. It also checks that the file has no group-read,
 * other-read or other-write rights, and that it holds colon-separated
 * host:port:database:user:password lines as libpq reads them. Finally it checks that forget
 * removes only the given entry.
 */
#include "data/db/server_password_file.h"
#include "fixtures/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vildo;

namespace {

TEST(ServerPasswordFile, KeepsOnePasswordPerServerForTheOwnerOnlyInLibpqsFormat)
{
    test::TempDir dir;
    db::ServerPasswordFile store(dir.path(QStringLiteral("pgpass")));
    // This password holds a colon, a backslash and Cyrillic letters, so reading it back shows the
    // store survives characters that the line form separates by or escapes.
    db::ServerAddress shop{QStringLiteral("shop.local"),     5432,
                           QStringLiteral("vildo"),          QStringLiteral("till1"),
                           QStringLiteral("p:a\\ss пароль"), {}};
    db::ServerAddress other = shop;
    other.user = QStringLiteral("till2");
    other.password = QStringLiteral("second");

    // Before anything is remembered, the lookup gives no value, which EXPECT_FALSE takes as false.
    EXPECT_FALSE(store.password(shop));
    store.remember(shop);
    store.remember(other);
    EXPECT_EQ(store.password(shop), shop.password);
    EXPECT_EQ(store.password(other), other.password);
    shop.password = QStringLiteral("new");
    store.remember(shop);
    EXPECT_EQ(store.password(shop), QStringLiteral("new"));

    QFile file(store.path());
    EXPECT_EQ(
        file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // till1's line now comes after till2's, so replacing a password drops the old line and adds
    // the new one at the end.
    EXPECT_EQ(file.readAll(),
              QByteArray("shop.local:5432:vildo:till2:second\nshop.local:5432:vildo:till1:new\n"));
    file.close();

    store.forget(other);
    EXPECT_FALSE(store.password(other));
    EXPECT_EQ(store.password(shop), QStringLiteral("new"));
}

} // namespace
