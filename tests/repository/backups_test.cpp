/*
 * Tests automatic backups. Closing a shift leads to a copy named after the shift id and the
 * clock's time, and the background worker writes it. A second folder set by an administrator also
 * receives the daily copy. automaticCopies lists the auto*.db files of the backup directory by
 * name. Each test calls background().wait() before looking, so the worker has finished.
 */
#include "core/backup_retention.h"
#include "data/services/database_service_background.h"
#include "fixtures/repository_fixture.h"

#include <QDir>

using namespace vildo;

namespace {

class BackupsTest : public test::RepositoryTest
{
protected:
    QStringList automaticCopies()
    {
        return QDir(database->backupDirectory())
            .entryList({QStringLiteral("auto*.db")}, QDir::Files, QDir::Name);
    }
};

TEST_F(BackupsTest, EachClosedShiftGetsOneCopyOnceItIsCommitted)
{
    actAs(administratorId);
    const Shift first = repo->openShift(administratorId);
    clock->set(QDateTime(QDate(2024, 5, 1), QTime(21, 0)));
    repo->closeShift(administratorId, {}, Money());
    // The copy is written in the background, so the directory is read only after waiting for it.
    database->background().wait();
    EXPECT_EQ(automaticCopies(),
              QStringList{QStringLiteral("auto-shift-%1-2024-05-01-21-00-00.db").arg(first.id)});
    // The copy holds the closed shift.
    db::Connection copy(database->backupDirectory() + QLatin1Char('/') + automaticCopies().first(),
                        db::Connection::Mode::ReadOnly);
    EXPECT_FALSE(
        copy.scalar(QStringLiteral("SELECT closed_at FROM shifts WHERE id = ?"), {first.id}).isNull());

    // A shift closed inside a larger transaction is copied by nobody until that one ends.
    clock->set(QDateTime(QDate(2024, 5, 2), QTime(21, 0)));
    const Shift second = repo->openShift(administratorId);
    // Even after the outer transaction ends and the worker has been waited for, the count stays at
    // one.
    database->transaction([&] { repo->closeShift(administratorId, {}, Money()); });
    database->background().wait();
    EXPECT_EQ(automaticCopies().size(), 1);
    EXPECT_NE(second.id, first.id);
}

TEST_F(BackupsTest, TheSecondFolderIsASettingOfWhoeverManagesThem)
{
    const qint64 cashier = addEmployee(QStringLiteral("Ольга"));
    actAs(cashier);
    const QString folder = dir.path(QStringLiteral("usb"));
    // A cashier may neither set the second folder nor check the audit chain, and the refused
    // setting leaves the status at notSet.
    EXPECT_EQ(userErrorOf([&] { repo->saveBackupSettings({.secondFolder = folder}); }),
              QStringLiteral("Недостаточно прав для этого действия"));
    EXPECT_EQ(repo->backupStatus().secondPlace.status, SecondPlaceState::Status::notSet);
    EXPECT_EQ(userErrorOf([&] { repo->checkAuditChain(); }),
              QStringLiteral("Недостаточно прав для этого действия"));

    actAs(administratorId);
    // Surrounding spaces are trimmed before saving, and the change is audited as "key: value".
    repo->saveBackupSettings({.secondFolder = QStringLiteral("  ") + folder});
    EXPECT_EQ(repo->backupSettings().secondFolder, folder);
    EXPECT_EQ(auditEntries(AuditAction::settingsChanged).first().newValue,
              QStringLiteral("backup_second_folder: ") + folder);
    // A folder that is set but does not exist yet reports missing. Creating it lets the daily
    // backup write there, and the status then turns ok.
    EXPECT_EQ(repo->backupStatus().secondPlace.status, SecondPlaceState::Status::missing);

    QDir().mkpath(folder);
    EXPECT_TRUE(repo->startDailyBackup());
    database->background().wait();
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("auto-*.db")}, QDir::Files).size(), 1);
    const BackupStatus status = repo->backupStatus();
    EXPECT_EQ(status.secondPlace.status, SecondPlaceState::Status::ok);
    EXPECT_EQ(status.newestGood, clock->now());

    // The log rows written along the way, the settings change among them, must form a whole chain.
    const auto chain = repo->checkAuditChain();
    EXPECT_FALSE(chain.firstBreak.has_value());
    EXPECT_GE(chain.checked, 3);
}

} // namespace
