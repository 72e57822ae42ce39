#pragma once
// Screens layer: the rows the money dialogs (expenses, contributions, patents) end with.

#include <QString>

#include <functional>

class QDialog;
class QHBoxLayout;
class QLabel;

namespace vildo::finance {

// The shown value (a date, a period) at the left and a flat "Изменить" at the right that runs `change`.
QHBoxLayout* changeRow(QLabel* value, const QString& buttonName, QDialog* dialog, std::function<void()> change);
// A flat "Отмена" that rejects the dialog and the button that runs `save`, at the right; `saveIsDefault` lets
// Enter press it.
QHBoxLayout* saveButtons(QDialog* dialog, const QString& cancelName, const QString& saveText,
                         const QString& saveName, std::function<void()> save, bool saveIsDefault = false);

} // namespace vildo::finance
