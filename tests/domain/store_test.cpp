/*
 * Tests read store and warehouse records out of column maps. A null address reads as an empty
 * string, and among the tested values the flags read as true only for 1, not for 0, 2 or null. A
 * map without an id is refused with std::invalid_argument, while Store::fixed supplies a ready
 * record with id and organization 1.
 */
#include "domain/org/store.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vildo {
namespace {

TEST(StoreRecord, ReadsRowAndFixedStore)
{
    const Store store = Store::fromMap({{"id", qlonglong(2)},
                                        {"organization_id", qlonglong(1)},
                                        {"name", QStringLiteral("Второй")},
                                        {"address", QVariant()},
                                        {"archived", 1.0}});
    EXPECT_EQ(store.id(), 2);
    EXPECT_EQ(store.organizationId(), 1);
    EXPECT_EQ(store.name(), QStringLiteral("Второй"));
    EXPECT_EQ(store.address(), QString());
    EXPECT_TRUE(store.archived());
    // A stored 2 is not taken as archived, even though it is non-zero.
    EXPECT_FALSE(
        Store::fromMap(
            {{"id", qlonglong(3)}, {"name", QString()}, {"address", QString()}, {"archived", qlonglong(2)}})
            .archived());

    const Store fixed = Store::fixed();
    EXPECT_EQ(fixed.id(), 1);
    EXPECT_EQ(fixed.organizationId(), 1);
    EXPECT_EQ(fixed.name(), QStringLiteral("Магазин"));
    EXPECT_TRUE(fixed.address().isEmpty());
    EXPECT_FALSE(fixed.archived());

    EXPECT_THROW(Store::fromMap({{"name", QStringLiteral("без id")}}), std::invalid_argument);
}

TEST(WarehouseRecord, DefaultFlagReadsAsNumber)
{
    // Builds a warehouse from id, name and flag so each check varies one field.
    const auto warehouse = [](qint64 id, const QVariant& name, const QVariant& isDefault) {
        return Warehouse::fromMap({{"id", id}, {"name", name}, {"is_default", isDefault}});
    };
    EXPECT_TRUE(warehouse(1, QString(), qlonglong(1)).isDefault());
    EXPECT_FALSE(warehouse(1, QString(), qlonglong(0)).isDefault());
    EXPECT_FALSE(warehouse(1, QString(), QVariant()).isDefault());
    EXPECT_EQ(warehouse(4, QStringLiteral("Склад"), QVariant()).name(), QStringLiteral("Склад"));
    EXPECT_THROW(Warehouse::fromMap({}), std::invalid_argument);
}

} // namespace
} // namespace vildo
