#pragma once
// Screens layer: texts the stock report and its dialogs share.

#include "core/formatters.h"
#include "domain/stock/costing.h"

#include <QDateTime>
#include <QString>

namespace vildo::stock {

// The date part of the program's date-time text: "dd.MM.yyyy".
inline QString dayText(const QDateTime& moment)
{
    return dateTimeText(moment).left(10);
}

inline QString costingMethodTitle(CostingMethod method)
{
    return method == CostingMethod::fifo ? QStringLiteral("ФИФО (первым пришёл — первым ушёл)")
                                         : QStringLiteral("Средневзвешенная");
}

} // namespace vildo::stock
