/*
 * Lists every store as a card showing its address, warehouse count and current mark. From the
 * cards a store can be made current, edited or have its warehouses opened, and a new store can be
 * added. Each action runs against the administration view model and then rebuilds the whole list
 * from it, so the cards show what the view model returns after the change, even when the change
 * failed.
 */
#include "ui/features/admin/stores_dialog.h"

#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/core/icons.h"
#include "ui/core/snack_bar.h"
#include "ui/features/admin/store_editor_dialog.h"
#include "ui/features/admin/warehouses_dialog.h"
#include "ui/view_models/administration_view_model.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vildo {

StoresDialog::StoresDialog(AdministrationViewModel& admin, QWidget* parent) : QDialog(parent), m_admin(admin)
{
    setObjectName(QStringLiteral("storesDialog"));
    setWindowTitle(QStringLiteral("Торговые точки"));
    resize(560, 440);

    auto* title = new QLabel(windowTitle());
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);
    auto* note = new QLabel(
        QStringLiteral("Текущая точка определяет, куда попадут продажи и документы с этого компьютера."));
    note->setWordWrap(true);
    AppTheme::setTextStyle(note, AppTheme::TextStyle::Label);
    AppTheme::setTone(note, AppTheme::mutedTone);

    auto* content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto* buttons = new QDialogButtonBox;
    auto* add = buttons->addButton(QStringLiteral("Новая точка"), QDialogButtonBox::ActionRole);
    add->setObjectName(QStringLiteral("newStoreButton"));
    add->setIcon(materialIcon(QStringLiteral("add"), AppTheme::onPrimary()));
    auto* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setFlat(true);
    // A null pointer asks editStore for a new store.
    connect(add, &QPushButton::clicked, this, [this] { editStore(nullptr); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(note);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    rebuild();
}

void StoresDialog::rebuild()
{
    // Empties the list, including the trailing stretch of the last build, so stretches do not pile
    // up. Widgets go through deleteLater rather than delete because rebuild also runs from a card
    // button's click handler: that button and the lambda holding its Store copy must outlive the
    // call.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    // Read once; a card counts as current only when its id equals this one.
    const qint64 current = m_admin.currentStoreId();
    for (const Store& store : m_admin.stores()) {
        const bool isCurrent = store.id() == current;
        auto* card = new QFrame;
        card->setProperty("card", true);
        card->setObjectName(QStringLiteral("storeCard_%1").arg(store.id()));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 8, 8, 8);
        auto* icon = new QLabel;
        icon->setObjectName(QStringLiteral("storeIcon_%1").arg(store.id()));
        icon->setProperty("current", isCurrent);
        icon->setPixmap(
            materialIcon(QStringLiteral("storefront"), isCurrent ? AppTheme::primary() : AppTheme::muted())
                .pixmap(24, 24));
        QStringList parts;
        if (!store.address().isEmpty())
            parts << store.address();
        // Each card asks the view model for its store's warehouses just to count them. For
        // example, a store with no address, three warehouses and not current reads "3 склад(ов)".
        parts << QStringLiteral("%1 склад(ов)").arg(m_admin.warehouses(store.id()).size());
        if (isCurrent)
            parts << QStringLiteral("текущая");
        auto* name = new QLabel(store.name());
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        auto* subtitle = new QLabel(parts.join(QStringLiteral(" · ")));
        subtitle->setObjectName(QStringLiteral("storeSubtitle_%1").arg(store.id()));
        AppTheme::setTone(subtitle, AppTheme::mutedTone);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(name);
        texts->addWidget(subtitle);
        row->addWidget(icon);
        row->addLayout(texts, 1);
        // The current store's card has no button to make it current, so a card only offers
        // makeCurrent for another store.
        if (!isCurrent) {
            auto* make = new QPushButton(QStringLiteral("Сделать текущей"));
            make->setFlat(true);
            make->setObjectName(QStringLiteral("makeCurrent_%1").arg(store.id()));
            connect(make, &QPushButton::clicked, this, [this, id = store.id()] { makeCurrent(id); });
            row->addWidget(make);
        }
        auto* warehouses = new QToolButton;
        warehouses->setObjectName(QStringLiteral("warehouses_%1").arg(store.id()));
        warehouses->setIcon(materialIcon(QStringLiteral("warehouse"), AppTheme::onSurface()));
        warehouses->setToolTip(QStringLiteral("Склады"));
        warehouses->setAutoRaise(true);
        // The lambdas capture the Store by value because the card outlives the loop variable;
        // editStore receives the address of that copy.
        connect(warehouses, &QToolButton::clicked, this, [this, store] { openWarehouses(store); });
        auto* edit = new QToolButton;
        edit->setObjectName(QStringLiteral("editStore_%1").arg(store.id()));
        edit->setIcon(materialIcon(QStringLiteral("edit"), AppTheme::onSurface()));
        edit->setToolTip(QStringLiteral("Изменить"));
        edit->setAutoRaise(true);
        connect(edit, &QToolButton::clicked, this, [this, store] { editStore(&store); });
        row->addWidget(warehouses);
        row->addWidget(edit);
        m_list->addWidget(card);
    }
    m_list->addStretch(1);
}

void StoresDialog::makeCurrent(qint64 storeId)
{
    try {
        m_admin.setCurrentStore(storeId);
    } catch (const std::exception& error) {
        showError(this, error);
    }
    // Rebuilds even after a failure, so the cards show the current store as the view model still
    // has it.
    rebuild();
}

void StoresDialog::editStore(const Store* store)
{
    // A copy of the store goes to the editor, and a null pointer opens it for a new store. The
    // list is rebuilt whatever the result, since the editor may have saved.
    StoreEditorDialog editor(m_admin, store ? std::optional<Store>(*store) : std::nullopt, this);
    Dialogs::exec(editor);
    rebuild();
}

void StoresDialog::openWarehouses(const Store& store)
{
    WarehousesDialog dialog(m_admin, store, this);
    Dialogs::exec(dialog);
    rebuild();
}

} // namespace vildo
