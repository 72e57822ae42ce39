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

// The dialog shows a box for every right, labelled with its title; two boxes of one title could not be told
// apart.
TEST(PermissionTable, EveryRightHasItsOwnTitleAndOnlySellingIsEveryones)
{
    QSet<QString> titles;
    for (const PermissionEntry& entry : permissionTable()) {
        EXPECT_FALSE(entry.title.isEmpty()) << entry.code.toStdString();
        titles.insert(entry.title);
        EXPECT_EQ(entry.holders == PermissionHolders::everyEmployee, entry.permission == Permission::sell)
            << entry.code.toStdString();
    }
    EXPECT_EQ(titles.size(), permissionTable().size());
    EXPECT_EQ(permissionEntry(Permission::giveDiscount).title, QStringLiteral("Скидки на кассе"));
}

// A preset is found again from its boxes, so the dialog names it; every preset sells, as every employee does.
TEST(PermissionTable, PresetsSellAndAreRecognisedByTheirRightsAlone)
{
    const QList<RolePreset>& presets = rolePresets();
    QStringList titles;
    for (qsizetype i = 0; i < presets.size(); ++i) {
        titles.append(presets[i].title);
        EXPECT_TRUE(presets[i].permissions.contains(Permission::sell)) << i;
        EXPECT_EQ(matchingPreset(presets[i].permissions), i) << i;
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Кассир"), QStringLiteral("Старший кассир"),
                                   QStringLiteral("Товаровед"), QStringLiteral("Управляющий")}));
    EXPECT_EQ(matchingPreset({Permission::sell, Permission::returns}), std::nullopt);
    EXPECT_EQ(matchingPreset({}), std::nullopt);
    // Only an administrator changes the shop's settings.
    EXPECT_FALSE(presets.last().permissions.contains(Permission::manageSettings));
}

} // namespace
} // namespace vildo
