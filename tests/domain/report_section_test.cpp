/*
 * Checks how a stored, comma-separated list of report sections is read and written. parse trims
 * each name, drops unknown ones and returns the known ones in the fixed order of all(), whatever
 * order the text used. When nothing known is left, including "all" and blank text, it falls back
 * to every section. encode joins names with bare commas, and all nine sections survive a round
 * trip.
 */
#include "domain/reports/report_section.h"

#include <gtest/gtest.h>

using namespace vildo;

TEST(ReportSectionTest, StoredTextParsesInTheFixedOrderAndFallsBackToEverySection)
{
    struct Case
    {
        const char* text;
        QList<ReportSection> expected;
    };
    const QList<ReportSection> all = ReportSectionValue::all();
    const Case cases[] = {
        {"summary, cash", {ReportSection::summary, ReportSection::cash}},
        {"cash,summary", {ReportSection::summary, ReportSection::cash}},
        {" lowStock ,nonsense", {ReportSection::lowStock}},
        {"nonsense, other", all},
        {"", all},
        {"   ", all},
        {"all", all},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportSectionValue::parse(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_EQ(all.size(), 9);
    EXPECT_EQ(ReportSectionValue::encode({ReportSection::summary, ReportSection::stockMovements}),
              QStringLiteral("summary,stockMovements"));
    EXPECT_EQ(ReportSectionValue::parse(ReportSectionValue::encode(all)), all);
    EXPECT_EQ(ReportSectionValue::title(ReportSection::employees), QStringLiteral("Работа сотрудников"));
}
