/*
 * Checks backup_retention. parse reads a copy's kind, moment and optional shift from its file name
 * and rejects other names, and toDelete picks the automatic copies to thin out. One test replays a
 * year of copies through toDelete after every day and checks which days survive; another shows
 * that copies of other kinds are never chosen.
 */
#include "core/backup_retention.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace vildo;
using backup_retention::Kind;

namespace {

TEST(BackupRetention, NamesTellTheKindTheMomentAndTheShift)
{
    struct Case
    {
        const char* name;
        std::optional<Kind> kind;
        std::optional<qint64> shift;
    };
    // A trailing "-2" still parses with the same shift, a ".part" suffix and month 13 are
    // rejected, an unknown prefix with a valid moment becomes Kind::other, and a name without a
    // moment is rejected.
    const Case cases[] = {
        {"auto-2026-03-02-09-00-00.db", Kind::automatic, std::nullopt},
        {"auto-shift-42-2026-03-02-21-15-00.db", Kind::automatic, 42},
        {"auto-shift-42-2026-03-02-21-15-00-2.db", Kind::automatic, 42},
        {"vildo-2026-03-02-10-00-00.db", Kind::manual, std::nullopt},
        {"before-v15-2026-03-02-10-00-00.db", Kind::beforeMigration, std::nullopt},
        {"before-restore-2026-03-02-10-00-00.db", Kind::beforeRestore, std::nullopt},
        {"large-2026-03-02-10-00-00.db", Kind::other, std::nullopt},
        {"auto-2026-03-02-09-00-00.db.part", std::nullopt, std::nullopt},
        {"auto-2026-13-02-09-00-00.db", std::nullopt, std::nullopt},
        {"копия.db", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto copy = backup_retention::parse(QString::fromUtf8(c.name));
        // A rejected name must come with no expected kind, and the rest of that case is skipped.
        ASSERT_EQ(copy.has_value(), c.kind.has_value());
        if (!copy)
            continue;
        EXPECT_EQ(copy->kind, *c.kind);
        EXPECT_EQ(copy->shiftId, c.shift);
    }
    // Checks that minutes and seconds are read from their own fields.
    EXPECT_EQ(backup_retention::parse(QStringLiteral("auto-2026-03-02-09-05-07.db"))->at,
              QDateTime(QDate(2026, 3, 2), QTime(9, 5, 7)));
}

// A year of a shop open Monday to Saturday: the first start makes a copy in the morning, the closed shift
// one in the evening; nothing on Sundays. The rule runs after each day, as the program thins after each copy.
TEST(BackupRetention, AYearOfCopiesLeavesExactlyTheDailyWeeklyAndMonthlyOnes)
{
    QList<backup_retention::Copy> folder;
    // Builds names in the format parse reads and dereferences the result, so a name parse refuses
    // fails the test here.
    const auto add = [&](const QString& prefix, const QDateTime& at) {
        const QString name =
            prefix + at.toString(QStringLiteral("-yyyy-MM-dd-HH-mm-ss")) + QStringLiteral(".db");
        folder << *backup_retention::parse(name);
    };
    qint64 shift = 0;
    int mostAutomatic = 0;
    for (QDate day(2026, 1, 1); day.year() == 2026; day = day.addDays(1)) {
        // Three one-off copies of other kinds, which the rule must keep.
        if (day == QDate(2026, 2, 14))
            add(QStringLiteral("vildo"), QDateTime(day, QTime(12, 0)));
        if (day == QDate(2026, 6, 1))
            add(QStringLiteral("before-v16"), QDateTime(day, QTime(8, 59)));
        if (day == QDate(2026, 6, 2))
            add(QStringLiteral("before-restore"), QDateTime(day, QTime(15, 0)));
        if (day.dayOfWeek() == Qt::Sunday)
            continue;
        add(backup_retention::automaticPrefix(), QDateTime(day, QTime(9, 0)));
        // Each evening copy gets a new shift id; the morning copy has none.
        add(backup_retention::automaticPrefix(++shift), QDateTime(day, QTime(21, 0)));
        const QStringList gone = backup_retention::toDelete(folder);
        // Removes the chosen names from the list, as the program deletes those files.
        folder.removeIf([&](const backup_retention::Copy& copy) { return gone.contains(copy.name); });
        // Tracks the most automatic copies present at any point in the year, not only at the end.
        mostAutomatic =
            std::max<int>(mostAutomatic, int(std::count_if(folder.begin(), folder.end(), [](const auto& c) {
                              return c.kind == Kind::automatic;
                          })));
    }

    QSet<QDate> kept;
    QStringList others;
    for (const auto& copy : folder) {
        if (copy.kind != Kind::automatic) {
            others << copy.name;
            continue;
        }
        // The morning and evening copies share a date; the one kept for a day must be the evening
        // copy, which carries the shift id.
        EXPECT_TRUE(copy.shiftId.has_value())
            << qPrintable(copy.name) << ": the day's newest is its shift's copy";
        kept.insert(copy.at.date());
    }
    const QSet<QDate> expected = {
        // The last seven days that have copies (Sunday the 27th has none).
        QDate(2026, 12, 31), QDate(2026, 12, 30), QDate(2026, 12, 29), QDate(2026, 12, 28),
        QDate(2026, 12, 26), QDate(2026, 12, 25), QDate(2026, 12, 24),
        // The newest of the four last weeks, two of which the days above already hold.
        QDate(2026, 12, 19), QDate(2026, 12, 12),
        // The newest of each month; May ended on a Sunday.
        QDate(2026, 11, 30), QDate(2026, 10, 31), QDate(2026, 9, 30), QDate(2026, 8, 31), QDate(2026, 7, 31),
        QDate(2026, 6, 30), QDate(2026, 5, 30), QDate(2026, 4, 30), QDate(2026, 3, 31), QDate(2026, 2, 28),
        QDate(2026, 1, 31)};
    EXPECT_EQ(kept, expected);
    // 20 = 7 days + 2 weeks not already among them + 11 months, since December's newest is among
    // the days.
    EXPECT_EQ(kept.size(), 20);
    // The manual, before-migration and before-restore copies.
    EXPECT_EQ(others.size(), 3) << qPrintable(others.join(QStringLiteral(", ")));
    // 23 is the bound when no copy serves two rules: 7 daily, 4 weekly and 12 monthly.
    EXPECT_LE(mostAutomatic, 7 + 4 + 12);
}

TEST(BackupRetention, CopiesOfOnlyOtherKindsAreNeverDeleted)
{
    QList<backup_retention::Copy> folder;
    // Forty manual copies, one a day; toDelete must choose none of them.
    for (int i = 0; i < 40; ++i) {
        const QDateTime at(QDate(2026, 1, 1).addDays(i), QTime(10, 0));
        folder << *backup_retention::parse(QStringLiteral("vildo-") +
                                           at.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")) +
                                           QStringLiteral(".db"));
    }
    EXPECT_TRUE(backup_retention::toDelete(folder).isEmpty());
}

} // namespace
