/*
 * Edits a store's name and address, or creates a store when none is given. save passes the
 * existing id, or none, to the view model together with the two fields. The dialog accepts only
 * after the view model takes the values, so a rejected name or address keeps it open with the
 * error.
 */
#include "ui/features/admin/store_editor_dialog.h"

#include "ui/core/app_theme.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/administration_view_model.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo {

StoreEditorDialog::StoreEditorDialog(AdministrationViewModel& admin, std::optional<Store> store,
                                     QWidget* parent)
    : QDialog(parent), m_admin(admin), m_store(std::move(store)),
      m_name(new QLineEdit(m_store ? m_store->name() : QString())),
      m_address(new QLineEdit(m_store ? m_store->address() : QString()))
{
    setObjectName(QStringLiteral("storeEditor"));
    setWindowTitle(m_store ? QStringLiteral("Торговая точка") : QStringLiteral("Новая торговая точка"));
    setMinimumWidth(420);
    m_name->setObjectName(QStringLiteral("storeName"));
    m_address->setObjectName(QStringLiteral("storeAddress"));

    auto* title = new QLabel(windowTitle());
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Название"), m_name);
    form->addRow(QStringLiteral("Адрес"), m_address);

    auto* buttons = new QDialogButtonBox;
    auto* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setFlat(true);
    // The button box's accepted signal is never connected, so this AcceptRole button closes the
    // dialog only through save().
    auto* save = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("saveStoreButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &StoreEditorDialog::save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addLayout(form);
    // The note appears only when m_store is empty, that is for a new store.
    if (!m_store) {
        auto* note = new QLabel(QStringLiteral("Вместе с точкой создадутся основной склад и касса."));
        AppTheme::setTextStyle(note, AppTheme::TextStyle::Label);
        AppTheme::setTone(note, AppTheme::mutedTone);
        layout->addWidget(note);
    }
    layout->addWidget(buttons);
    m_name->setFocus();
}

void StoreEditorDialog::save()
{
    try {
        // An empty m_store sends nullopt in place of an id; a present one sends its id, so the
        // same call serves creating and editing.
        m_admin.saveStore(m_store ? std::optional<qint64>(m_store->id()) : std::nullopt, m_name->text(),
                          m_address->text());
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    accept();
}

} // namespace vildo
