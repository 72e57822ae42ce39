// One program per data folder: a second copy would keep selling into a file that a restore in the first one
// replaces.
#include "core/errors.h"
#include "data/services/database_service.h"
#include "fixtures/child_process.h"
#include "fixtures/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace vildo;

namespace {

const QString alreadyRunning = QStringLiteral("Вилдо уже запущено с этой папкой данных");

struct DataFolderLockTest : ::testing::Test
{
    test::TempDir dir;
    QString dataFolder = dir.path(QStringLiteral("data"));

    std::unique_ptr<DatabaseService> open()
    {
        DatabaseOptions options;
        options.homeFolder = dir.path(QStringLiteral("home"));
        options.clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 1), QTime(18, 0)));
        return DatabaseService::open(dataFolder, options);
    }
    QString openError()
    {
        try {
            open();
        } catch (const UserError& error) {
            return error.message();
        }
        return {};
    }
    // What a backup killed half-way leaves; only the folder's owner may clear it away.
    QString leaveCutBackup()
    {
        const QString path =
            QDir(dataFolder).filePath(QStringLiteral("backups/vildo-2024-05-01-17-00-00.db.part"));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("half");
        return path;
    }
};

} // namespace

TEST_F(DataFolderLockTest, ASecondCopyIsRefusedWhileTheFirstRunsAndLetInOnceItIsKilled)
{
    test::ChildChannel ready;
    const pid_t first = test::startChild([&] {
        auto service = open();
        ready.send("open");
        for (;;)
            ::pause();
    });
    ASSERT_EQ(ready.receive(), QByteArray("open"));
    const QString cut = leaveCutBackup();

    EXPECT_EQ(openError(), alreadyRunning);
    // Refused before anything in the folder is touched.
    EXPECT_TRUE(QFile::exists(cut));

    EXPECT_TRUE(test::killChild(first).killed);
    auto service = open();
    EXPECT_FALSE(QFile::exists(cut));

    // Within one process too, as long as the first service lives.
    EXPECT_EQ(openError(), alreadyRunning);
    service.reset();
    EXPECT_EQ(openError(), QString());
}

TEST_F(DataFolderLockTest, ALockFileCutShortBeforeItNamedItsOwnerIsTakenOver)
{
    QDir().mkpath(dataFolder);
    QFile lock(QDir(dataFolder).filePath(QStringLiteral("vildo.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    EXPECT_EQ(openError(), QString());
}
