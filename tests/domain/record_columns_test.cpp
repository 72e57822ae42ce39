#include "domain/audit/audit.h"
#include "domain/finance/cash.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace vildo {
namespace {

// A misspelt or dropped column must fail naming it, not read as an empty text or zero.
TEST(RecordColumns, ARowMissingAColumnThrowsNamingIt)
{
    const QVariantMap shift{{"id", qlonglong(4)},
                            {"employee_id", qlonglong(2)},
                            {"opened_at", "2026-03-01 06:00:00"},
                            {"closed_at", QVariant()},
                            {"opening_cash_minor", qlonglong(500)},
                            {"counted_cash_minor", QVariant()},
                            {"expected_cash_minor", QVariant()},
                            {"difference_minor", QVariant()},
                            {"comment", QString()},
                            {"closed_by", QVariant()}};
    const QVariantMap audit{
        {"id", qlonglong(1)}, {"at", "2026-03-01 06:00:00"}, {"employee_name", "Анна"}, {"action", "sale"},
        {"entity", "sale"},   {"entity_id", qlonglong(3)},   {"old_value", QString()},  {"new_value", "100"},
        {"reason", QString()}};
    struct Case
    {
        QVariantMap row;
        std::function<void(const QVariantMap&)> read;
        QString dropped;
        std::string named;
    };
    const auto readShift = [](const QVariantMap& row) { Shift::fromMap(row); };
    const auto readAudit = [](const QVariantMap& row) { AuditEntry::fromMap(row); };
    const Case cases[] = {
        {shift, readShift, "comment", "comment"},
        {shift, readShift, "closed_at", "closed_at"},
        {shift, readShift, "opening_cash_minor", "opening_cash_minor or opening_cash"},
        {audit, readAudit, "reason", "reason"},
        {audit, readAudit, "entity_id", "entity_id"},
    };
    for (const Case& c : cases) {
        EXPECT_NO_THROW(c.read(c.row)) << c.named;
        QVariantMap row = c.row;
        row.remove(c.dropped);
        try {
            c.read(row);
            ADD_FAILURE() << "no failure without " << c.named;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), "Row has no column " + c.named);
        }
    }
}

} // namespace
} // namespace vildo
