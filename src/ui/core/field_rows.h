#pragma once
// Screens layer: a field under its caption, and the rows dialogs show their figures in.

#include <QString>

#include <functional>

class QDialog;
class QHBoxLayout;
class QLabel;
class QWidget;

namespace vildo {

// A caption above the field and a muted explanation under it (none when null); returns the block.
QWidget* labelled(const QString& caption, QWidget* field, QLabel* hint, QWidget* parent);
// A field's caption in the label style.
QLabel* fieldCaption(const QString& text, QWidget* parent = nullptr);
// Muted, wrapped text under a field.
QLabel* hintLabel(const QString& text, QWidget* parent);
// A row with a label at the left and a value at the right; returns the value's label.
QLabel* figureRow(QHBoxLayout* row, const QString& caption, const QString& objectName, QWidget* parent);
// The shown value (a date, a period) at the left and a flat "Изменить" at the right that runs `change`.
QHBoxLayout* changeRow(QLabel* value, const QString& buttonName, QDialog* dialog,
                       std::function<void()> change);

} // namespace vildo
