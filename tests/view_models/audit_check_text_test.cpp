/*
 * Checks the sentences that the audit log and backup views build from plain result structs. Each
 * kind of chain break, and the case with no break, must give exactly one expected sentence. The
 * backup helpers must phrase the second copy place and the dashboard age line as expected. Both
 * tests only feed values into static or free functions, so no database or fixture is involved.
 */
#include "ui/view_models/audit_log_model.h"
#include "ui/view_models/backup_status_lines.h"

#include <gtest/gtest.h>

using namespace vildo;
using Kind = audit_chain::Break::Kind;

namespace {

TEST(AuditCheckText, EachBreakIsNamedInOneSentence)
{
    struct Case
    {
        std::optional<audit_chain::Break> found;
        const char* text;
    };
    // The expected sentences show this time as 09:15, three hours later than the text given here,
    // so the shown time is not this text as it stands.
    const QString at = QStringLiteral("2026-03-02 06:15:00");
    // A removal whose earlier record number is 0 is expected as a different sentence ("before a
    // record", or "all records gone") than one with a real earlier record.
    const Case cases[] = {
        {std::nullopt, "Журнал цел: проверено записей — 1\u00A0204."},
        {audit_chain::Break{Kind::changed, 12, 11, at, AuditAction::productPrice},
         "Запись №\u00A012 от 02.03.2026 09:15 («Изменена цена») изменена вне программы."},
        {audit_chain::Break{Kind::inserted, 40, 39, at, QStringLiteral("sale.voided")},
         "Запись №\u00A040 от 02.03.2026 09:15 («Сторнирование продажи») добавлена вне программы."},
        {audit_chain::Break{Kind::removed, 8, 6, at, AuditAction::login},
         "Между записями №\u00A06 и №\u00A08 от 02.03.2026 09:15 («Вход в программу») удалены записи вне "
         "программы."},
        {audit_chain::Break{Kind::removed, 3, 0, at, AuditAction::login},
         "Перед записью №\u00A03 от 02.03.2026 09:15 («Вход в программу») удалены записи вне программы."},
        {audit_chain::Break{Kind::removedAtEnd, 9, 7, {}, {}},
         "После записи №\u00A07 удалены последние записи вне программы."},
        {audit_chain::Break{Kind::removedAtEnd, 9, 0, {}, {}}, "Все записи журнала удалены вне программы."},
    };
    for (const Case& c : cases) {
        // Every case reports 1204 checked records, but only the no-break sentence shows the count,
        // grouped with a no-break space.
        const AuditChainVerdict verdict = AuditLogModel::verdictOf({.checked = 1204, .firstBreak = c.found});
        EXPECT_EQ(verdict.text, QString::fromUtf8(c.text));
        // whole holds only when no break was found.
        EXPECT_EQ(verdict.whole, !c.found.has_value());
    }
}

TEST(BackupLines, TheSecondFolderInPlainWords)
{
    using Status = SecondPlaceState::Status;
    const QDateTime last(QDate(2026, 3, 2), QTime(21, 5));
    EXPECT_EQ(
        secondPlaceLine({.status = Status::ok, .folder = QStringLiteral("/media/usb"), .lastGoodAt = last}),
        QStringLiteral("Вторая копия в «/media/usb», последняя — 02.03.2026 21:05."));
    const SecondPlaceState full{.status = Status::full,
                                .folder = QStringLiteral("/media/usb"),
                                .lastGoodAt = last,
                                .problem = QStringLiteral("На диске …")};
    // When the second place reports a problem, the line is that problem text as given, not the
    // folder sentence.
    EXPECT_EQ(secondPlaceLine(full), full.problem);
    const BackupStatus status{.newestGood = last, .secondPlace = full};
    // One day after the newest good copy still counts as fresh, while an empty status counts as
    // stale at any time.
    const BackupAgeLine line = dashboardBackupLine(status, last.addDays(1));
    EXPECT_EQ(line.text, QStringLiteral("Резервная копия: вчера в 21:05"));
    EXPECT_FALSE(line.stale);
    EXPECT_EQ(line.secondPlaceProblem, full.problem);
    EXPECT_TRUE(dashboardBackupLine({}, last).stale);
}

} // namespace
