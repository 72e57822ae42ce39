#pragma once
// Screens layer: the field an amount of money is typed into.

#include <QString>

class QLineEdit;
class QWidget;

namespace vildo {

// A field for an amount in roubles: digits, grouping spaces and one decimal comma or point.
QLineEdit* amountField(const QString& objectName, QWidget* parent);

} // namespace vildo
