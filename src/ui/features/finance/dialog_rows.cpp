/*
 * Builds the two button rows the finance dialogs share: a value label with an "Изменить" button,
 * and a right-aligned "Отмена" and save pair.
 */
#include "ui/features/finance/dialog_rows.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vildo::finance {

QHBoxLayout* changeRow(QLabel* value, const QString& buttonName, QDialog* dialog, std::function<void()> change)
{
    auto* button = new QPushButton(QStringLiteral("Изменить"));
    button->setObjectName(buttonName);
    button->setFlat(true);
    // With the dialog as context, `change` runs only while the dialog exists; the returned layout
    // has no parent yet, so the caller must add it.
    QObject::connect(button, &QPushButton::clicked, dialog, std::move(change));
    auto* row = new QHBoxLayout;
    row->addWidget(value, 1);
    row->addWidget(button);
    return row;
}

QHBoxLayout* saveButtons(QDialog* dialog, const QString& cancelName, const QString& saveText,
                         const QString& saveName, std::function<void()> save, bool saveIsDefault)
{
    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(cancelName);
    cancel->setFlat(true);
    auto* saveButton = new QPushButton(saveText);
    saveButton->setObjectName(saveName);
    saveButton->setDefault(saveIsDefault);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Cancel always rejects, but the save button only runs `save`, which decides for itself
    // whether to accept.
    QObject::connect(saveButton, &QPushButton::clicked, dialog, std::move(save));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(saveButton);
    return row;
}

} // namespace vildo::finance
