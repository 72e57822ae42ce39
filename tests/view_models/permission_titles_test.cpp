#include "domain/models/employee_permissions.h"
#include "domain/models/permission_titles.h"

#include <gtest/gtest.h>

namespace vildo {
namespace {

TEST(PermissionTitlesTest, EveryCodeHasOneEntryInTheCodesOrder)
{
    QStringList codes;
    for (const PermissionTitle& entry : permissionTitles())
        codes.append(entry.code);
    // A code added to the permissions without a line here would be missing from the employee dialog.
    EXPECT_EQ(codes, EmployeePermissions::codes());
}

} // namespace
} // namespace vildo
