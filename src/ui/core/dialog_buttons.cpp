/*
 * Makes the buttons that close dialogs: flat text buttons, filled buttons with an optional icon,
 * and a Cancel/Save row. The style sheet tells flat and filled apart by the flat property, and
 * saveButtons() wires Cancel to reject and Save to the caller's callback.
 */
#include "ui/core/dialog_buttons.h"

#include "ui/core/app_theme.h"
#include "ui/core/icons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace vildo {

KeyButton* textButton(const QString& text, const QString& objectName, QWidget* parent, const QString& key)
{
    auto* button = new KeyButton(text, key, parent);
    button->setObjectName(objectName);
    // flat=true selects the sheet's text-button rules instead of the filled primary ones.
    button->setFlat(true);
    // With autoDefault off, focusing the button does not let Enter press it.
    button->setAutoDefault(false);
    return button;
}

KeyButton* filledButton(const QString& text, const QString& icon, const QString& objectName, QWidget* parent,
                        const QString& key)
{
    auto* button = new KeyButton(text, key, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    if (!icon.isEmpty())
        button->setIcon(materialIcon(icon, AppTheme::onPrimary(), 20));
    return button;
}

QHBoxLayout* saveButtons(QDialog* dialog, const QString& cancelName, const QString& saveText,
                         const QString& saveName, std::function<void()> save, bool saveIsDefault)
{
    // Both buttons and the row are parentless; adding the returned layout to the dialog's layout
    // reparents them.
    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(cancelName);
    cancel->setFlat(true);
    auto* saveButton = new QPushButton(saveText);
    saveButton->setObjectName(saveName);
    saveButton->setDefault(saveIsDefault);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The dialog is the connection's context, so the callback is dropped when the dialog is
    // destroyed. Nothing here closes the dialog on save.
    QObject::connect(saveButton, &QPushButton::clicked, dialog, std::move(save));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(saveButton);
    return row;
}

} // namespace vildo
