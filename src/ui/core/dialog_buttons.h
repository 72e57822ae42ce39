#pragma once
// Screens layer: the buttons dialogs end with.

#include "ui/core/key_button.h"

#include <QString>

#include <functional>

class QDialog;
class QHBoxLayout;
class QWidget;

namespace vildo {

// The key that confirms a dialog, as its main button shows it. Esc, which every window knows, is left to
// the tooltips.
inline QString enterKey()
{
    return QStringLiteral("Enter");
}
// Both kinds of button show `key` at their side when one is given.
KeyButton* textButton(const QString& text, const QString& objectName, QWidget* parent,
                      const QString& key = {});
KeyButton* filledButton(const QString& text, const QString& icon, const QString& objectName, QWidget* parent,
                        const QString& key = {});
// A flat "Отмена" that rejects the dialog and the button that runs `save`, at the right; `saveIsDefault` lets
// Enter press it.
QHBoxLayout* saveButtons(QDialog* dialog, const QString& cancelName, const QString& saveText,
                         const QString& saveName, std::function<void()> save, bool saveIsDefault = false);

} // namespace vildo
