#pragma once
// Screens layer: the store-control lists of the reports period.

#include "domain/reports/report_records.h"

#include <QFrame>

namespace vildo {

class CollapsibleSection;

// «Контроль магазина»: employees' work, receipts and stock counts, cash and goods movements, each a group
// that opens on a click. Profit per employee only for whoever may see costs.
class StoreControlCard : public QFrame
{
    Q_OBJECT

public:
    static constexpr int movementLimit = 50;

    StoreControlCard(const ControlReport& report, bool showCosts, QWidget* parent = nullptr);

    CollapsibleSection* group(const QString& objectName) const;
};

} // namespace vildo
