/*
 * Checks that reading a record fails loudly when a column it needs is absent: fromMap throws
 * std::invalid_argument with a message that starts with "Row has no " and names the column. The
 * first test drops one column at a time from hand-built shift and audit rows and compares the
 * whole message. The second walks each record's column list through selectedNames and removes each
 * listed column in turn from a full selectedRow row. Together they keep the list a query selects
 * and the columns a record reads from drifting apart.
 */
#include "domain/audit/audit.h"
#include "domain/finance/cash.h"
#include "domain/models/models.h"
#include "fixtures/record_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace vildo {
namespace {

// A misspelt or dropped column must fail naming it, not read as an empty text or zero.
TEST(RecordColumns, ARowMissingAColumnThrowsNamingIt)
{
    // This shift row is complete enough to read, which the loop checks first. NULLs stand for the
    // fields of a shift that is still open.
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
    // dropped is the key removed from the row; named is what the message must name after "Row has
    // no column ".
    const Case cases[] = {
        {shift, readShift, "comment", "comment"},
        {shift, readShift, "closed_at", "closed_at"},
        {shift, readShift, "opening_cash_minor", "opening_cash_minor or opening_cash"},
        {audit, readAudit, "reason", "reason"},
        {audit, readAudit, "entity_id", "entity_id"},
    };
    for (const Case& c : cases) {
        // Reading the intact row first shows that any throw below comes from the dropped column
        // alone.
        EXPECT_NO_THROW(c.read(c.row)) << c.named;
        QVariantMap row = c.row;
        row.remove(c.dropped);
        // try/catch is used in place of EXPECT_THROW so the message text can be compared; a read
        // that succeeds is recorded through ADD_FAILURE.
        try {
            c.read(row);
            ADD_FAILURE() << "no failure without " << c.named;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), "Row has no column " + c.named);
        }
    }
}

// The list a query selects and the columns its record reads are the same: a full row reads, and a row short
// of any one listed column fails naming it (a money column also names its old rouble twin).
TEST(RecordColumns, EveryListedColumnIsReadAndAMissingOneIsNamed)
{
    struct Reader
    {
        const char* record;
        const QString& columns;
        std::function<void(const QVariantMap&)> read;
    };
    const Reader readers[] = {
        {"product", columns::product, [](const QVariantMap& row) { Product::fromMap(row); }},
        {"sale", columns::sale, [](const QVariantMap& row) { Sale::fromMap(row); }},
        {"sale line", columns::saleLine, [](const QVariantMap& row) { SaleLine::fromMap(row); }},
        {"document", columns::stockDocument, [](const QVariantMap& row) { StockDocument::fromMap(row); }},
        {"supplier", columns::supplier, [](const QVariantMap& row) { Supplier::fromMap(row); }},
        {"customer", columns::customer, [](const QVariantMap& row) { Customer::fromMap(row); }},
        {"employee", columns::employee, [](const QVariantMap& row) { Employee::fromMap(row); }},
        {"expense", columns::expense, [](const QVariantMap& row) { Expense::fromMap(row); }},
        {"expense category", columns::expenseCategory,
         [](const QVariantMap& row) { ExpenseCategory::fromMap(row); }},
    };
    for (const Reader& reader : readers) {
        const QVariantMap full = test::selectedRow(reader.columns, {{"id", qlonglong(1)}});
        EXPECT_NO_THROW(reader.read(full)) << reader.record;
        for (const QString& column : test::selectedNames(reader.columns)) {
            QVariantMap row = full;
            row.remove(column);
            try {
                reader.read(row);
                ADD_FAILURE() << reader.record << " reads without " << column.toStdString();
            } catch (const std::invalid_argument& error) {
                // Only the prefix and containment are checked here, since a money column's message
                // also names its rouble twin.
                EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QStringLiteral("Row has no ")))
                    << error.what();
                EXPECT_TRUE(QString::fromUtf8(error.what()).contains(column)) << error.what();
            }
        }
    }
}

} // namespace
} // namespace vildo
