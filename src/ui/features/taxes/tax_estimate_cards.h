#pragma once
// Screens layer: the taxes page's estimate cards, one per simplified regime.

#include "domain/tax/tax.h"

#include <QString>

#include <functional>

class QPushButton;
class QWidget;

namespace vildo {

// A flat button with a primary icon, as the cards' headings carry.
QPushButton* taxCardButton(const QString& text, const QString& icon, const QString& name);
// Each card shows only the sentence of a user-facing failure when its estimate cannot be made.
QWidget* usnIncomeCard(const std::function<UsnIncomeEstimate()>& estimateOf, bool hasEmployees,
                       const std::function<void()>& addContribution);
QWidget* usnExpenseCard(const std::function<UsnExpenseEstimate()>& estimateOf);

} // namespace vildo
