#pragma once
// Screens layer: small pieces the till's page and dialogs share.

#include "core/money.h"
#include "ui/features/pos/key_button.h"

#include <QString>

#include <functional>

class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace vildo::pos {

// How the page runs a dialog: exec() in the program; tests answer the dialog instead.
using DialogRunner = std::function<int(QDialog&)>;
int execDialog(QDialog& dialog);

// A field for an amount in roubles: digits, grouping spaces and one decimal comma or point.
QLineEdit* amountField(const QString& objectName, QWidget* parent);
// A caption above the field and a muted explanation under it (none when empty); returns the block.
QWidget* labelled(const QString& caption, QWidget* field, QLabel* hint, QWidget* parent);
QLabel* hintLabel(const QString& text, QWidget* parent);
// A row with a label at the left and a value at the right; returns the value's label.
QLabel* figureRow(QHBoxLayout* row, const QString& caption, const QString& objectName, QWidget* parent);
// One segment of a choice; checkable, drawn checked by the theme.
QToolButton* segment(const QString& text, const QString& objectName, QWidget* parent);
// The segments side by side in a row of their own, one checked at a time.
QWidget* segmentRow(const QList<QToolButton*>& segments, QWidget* parent);
// The key that confirms a dialog, as its main button shows it. Esc, which every window knows, is left to
// the tooltips.
inline QString enterKey()
{
    return QStringLiteral("Enter");
}
// Both kinds of button show `key` at their side when one is given.
KeyButton* textButton(const QString& text, const QString& objectName, QWidget* parent,
                      const QString& key = {});
// The dialog's error line: wrapped, in the error colour, hidden until there is a sentence to show.
QLabel* errorLabel(const QString& objectName, QWidget* parent);
KeyButton* filledButton(const QString& text, const QString& icon, const QString& objectName, QWidget* parent,
                        const QString& key = {});

} // namespace vildo::pos
