#include "domain/models/permission.h"

#include <gtest/gtest.h>

namespace vildo {
namespace {

// A right added to the enum without its row, or a row out of place, would give it another right's code.
TEST(PermissionTable, EveryRightHasItsOwnRowAndCode)
{
    QSet<QString> codes;
    for (int i = 0; i <= static_cast<int>(Permission::manageCustomers); ++i) {
        const auto permission = static_cast<Permission>(i);
        const PermissionEntry& entry = permissionEntry(permission);
        EXPECT_EQ(entry.permission, permission) << i;
        EXPECT_EQ(permissionFromCode(entry.code), permission) << entry.code.toStdString();
        codes.insert(entry.code);
    }
    EXPECT_EQ(codes.size(), permissionTable().size());
    EXPECT_EQ(permissionFromCode(QStringLiteral("sell ")), std::nullopt);
    EXPECT_EQ(permissionFromCode(QString()), std::nullopt);
}

// The dialog shows a box for each offered right, labelled with its title.
TEST(PermissionTable, OfferedRightsHaveTitlesAndOnlySellingIsEveryones)
{
    for (const PermissionEntry& entry : permissionTable()) {
        EXPECT_EQ(entry.offeredInDialog(), !entry.title.isEmpty()) << entry.code.toStdString();
        EXPECT_EQ(entry.holders == PermissionHolders::everyEmployee, entry.permission == Permission::sell)
            << entry.code.toStdString();
    }
    EXPECT_EQ(permissionEntry(Permission::manageSettings).title, QStringLiteral("Настройки магазина"));
    EXPECT_FALSE(permissionEntry(Permission::giveDiscount).offeredInDialog());
}

} // namespace
} // namespace vildo
