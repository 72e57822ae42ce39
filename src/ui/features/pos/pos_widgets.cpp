/*
 * Helper factories that build the small widgets the till page and its dialogs share: amount
 * fields, captioned blocks, figure rows, exclusive segment rows, error lines and buttons carrying
 * a key label. Each one creates the widget under the given parent, sets the object name, theme
 * style and behaviour, and returns it. The caller then places the widget in its own layout.
 * labelled and segmentRow are the exceptions: they move the widgets they are given into a
 * container of their own.
 */
#include "ui/features/pos/pos_widgets.h"

#include "ui/core/app_theme.h"
#include "ui/core/icons.h"
#include "ui/features/pos/key_button.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace vildo::pos {

// Runs the dialog's own modal loop and returns its result code, so execDialog can be the program's
// DialogRunner.
int execDialog(QDialog& dialog)
{
    return dialog.exec();
}

QLineEdit* amountField(const QString& objectName, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    // Allows up to twelve characters of digits, ordinary spaces or no-break spaces, then at most
    // one point or comma with up to two digits. "1 250,50" passes, "12,345" does not, and an empty
    // field matches. The pattern is static, so it is compiled only once.
    static const QRegularExpression pattern(QStringLiteral("^[0-9 \\x{00A0}]{0,12}([.,][0-9]{0,2})?$"));
    field->setValidator(new QRegularExpressionValidator(pattern, field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

QLabel* hintLabel(const QString& text, QWidget* parent)
{
    auto* hint = new QLabel(text, parent);
    hint->setWordWrap(true);
    AppTheme::setTextStyle(hint, AppTheme::TextStyle::Label);
    AppTheme::setTone(hint, AppTheme::mutedTone);
    return hint;
}

QWidget* labelled(const QString& caption, QWidget* field, QLabel* hint, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = new QLabel(caption, block);
    AppTheme::setTextStyle(label, AppTheme::TextStyle::Label);
    // The buddy link sends the caption's mnemonic focus to the field.
    label->setBuddy(field);
    layout->addWidget(label);
    // The field, and the hint when one is given, are reparented into the block, so they live and
    // die with it; a null hint adds nothing.
    field->setParent(block);
    layout->addWidget(field);
    if (hint) {
        hint->setParent(block);
        layout->addWidget(hint);
    }
    return block;
}

QLabel* figureRow(QHBoxLayout* row, const QString& caption, const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    auto* value = new QLabel(parent);
    value->setObjectName(objectName);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The caption takes the stretch, which pushes the value to the right edge; the value stays
    // empty until the caller sets its text.
    row->addWidget(label, 1);
    row->addWidget(value);
    return value;
}

QToolButton* segment(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(36);
    return button;
}

QWidget* segmentRow(const QList<QToolButton*>& segments, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The group belongs to the row and is exclusive, so checking one segment unchecks the others.
    auto* group = new QButtonGroup(row);
    group->setExclusive(true);
    for (QToolButton* button : segments) {
        group->addButton(button);
        layout->addWidget(button);
    }
    return row;
}

QLabel* errorLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    AppTheme::setTone(label, AppTheme::errorTone);
    label->hide();
    return label;
}

KeyButton* textButton(const QString& text, const QString& objectName, QWidget* parent, const QString& key)
{
    auto* button = new KeyButton(text, key, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    // Without auto-default, Enter in a dialog presses this button only if it is made the default
    // explicitly.
    button->setAutoDefault(false);
    return button;
}

KeyButton* filledButton(const QString& text, const QString& icon, const QString& objectName, QWidget* parent,
                        const QString& key)
{
    auto* button = new KeyButton(text, key, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    // An empty icon name leaves the button without an icon; otherwise a 20-pixel icon is tinted
    // for drawing on the primary colour.
    if (!icon.isEmpty())
        button->setIcon(materialIcon(icon, AppTheme::onPrimary(), 20));
    return button;
}

} // namespace vildo::pos
