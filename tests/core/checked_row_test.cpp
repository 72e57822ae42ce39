/*
 * Checks CheckedRow's column reads: required returns a present value even when it is null and
 * throws std::invalid_argument naming a missing column, optional gives an invalid QVariant for an
 * absent column, and requireAny returns the first listed name that is present.
 */
#include "core/checked_row.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace vildo {
namespace {

std::string failureOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    // Empty when read throws nothing, so a test expecting a message fails and shows the empty
    // text.
    return {};
}

TEST(CheckedRow, MissingColumnThrowsNamingItWhileNullAndAbsentOptionalReadAsValues)
{
    const QVariantMap map{{QStringLiteral("id"), qlonglong(7)}, {QStringLiteral("note"), QVariant()}};
    const CheckedRow row(map);

    EXPECT_EQ(row.required(QStringLiteral("id")).toLongLong(), 7);
    // A NULL the query did select is a value, not a fault.
    EXPECT_TRUE(row.required(QStringLiteral("note")).isNull());
    EXPECT_FALSE(row.optional(QStringLiteral("store_id")).isValid());

    EXPECT_EQ(failureOf([&] { row.required(QStringLiteral("nmae")); }), "Row has no column nmae");
    // price_minor is absent, so the next name, id, is returned.
    EXPECT_EQ(row.requireAny({QStringLiteral("price_minor"), QStringLiteral("id")}), QStringLiteral("id"));
    EXPECT_EQ(failureOf([&] {
                  row.requireAny({QStringLiteral("price_minor"), QStringLiteral("price")});
              }),
              "Row has no column price_minor or price");
}

} // namespace
} // namespace vildo
