#pragma once

#include "domain/models/employee_permissions.h"

#include <QList>
#include <QString>

namespace vildo {

// One place of the shell's navigation: the page it opens and how it is shown.
struct Destination
{
    QString key;   // the page: "dashboard", "pos", "products", …
    QString label; // "Сводка", "Касса", …
    QString icon;  // a Material icon name
};

// The destinations the employee's rights open, in the shell's fixed order.
QList<Destination> destinationsFor(const Employee& employee, bool customersEnabled);

} // namespace vildo
