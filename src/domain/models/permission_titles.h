#pragma once

#include <QList>
#include <QString>

namespace vildo {

// What a permission code is called where people see it. The employee dialog offers only the codes
// with a title; the others are granted with the administrator's role or kept from older databases.
struct PermissionTitle
{
    QString code;
    QString title;    // empty: not offered in the employee dialog
    QString subtitle; // a short explanation under the title; may be empty

    bool offeredInDialog() const { return !title.isEmpty(); }
};

// One entry per known code, in the order of EmployeePermissions::codes().
const QList<PermissionTitle>& permissionTitles();

// The title of a code; empty for codes without one and unknown codes.
QString permissionTitle(const QString& code);

} // namespace vildo
