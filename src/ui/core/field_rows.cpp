/*
 * Builds the labelled field layouts dialogs use: captions and muted hints in the Label style, a
 * caption-field-hint column, a caption/value figure row, and a value with a flat "Изменить"
 * button. Each function returns the widget or layout it made for the caller to place.
 */
#include "ui/core/field_rows.h"

#include "ui/core/app_theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo {

QLabel* fieldCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    AppTheme::setTextStyle(label, AppTheme::TextStyle::Label);
    return label;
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
    // The buddy makes a mnemonic in the caption move focus to the field.
    label->setBuddy(field);
    layout->addWidget(label);
    // The field is reparented into the block, leaving any earlier parent.
    field->setParent(block);
    layout->addWidget(field);
    // The hint is optional; a null hint leaves only the caption and the field.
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
    // Stretch 1 on the caption pushes the right-aligned value to the row's edge.
    row->addWidget(label, 1);
    row->addWidget(value);
    // Only the value label is returned, so the caller can fill it later.
    return value;
}

QHBoxLayout* changeRow(QLabel* value, const QString& buttonName, QDialog* dialog,
                       std::function<void()> change)
{
    // The button has no parent until the returned layout is installed; the dialog as the
    // connection's context drops the callback when the dialog is destroyed.
    auto* button = new QPushButton(QStringLiteral("Изменить"));
    button->setObjectName(buttonName);
    button->setFlat(true);
    QObject::connect(button, &QPushButton::clicked, dialog, std::move(change));
    auto* row = new QHBoxLayout;
    // The value takes the spare width, which keeps the button at the right.
    row->addWidget(value, 1);
    row->addWidget(button);
    return row;
}

} // namespace vildo
