#pragma once
// Screens layer: the taxes page's cards for the book of income and expenses and for the region's rates.

#include "domain/tax/tax.h"

#include <QList>

#include <functional>

class QWidget;

namespace vildo {

// The book of the year: "Сохранить PDF" and, when a printer can be reached, "Печать".
QWidget* kudirBookCard(int year, const std::function<void()>& savePdf, const std::function<void()>& print);
// Every dated rate and limit with the day it starts, the owner's own marked, and "Ставка региона".
QWidget* taxRatesCard(const QList<TaxParameterEntry>& entries, const std::function<void()>& add);

} // namespace vildo
