/*
 * Shows the warehouses of one store, marking the default one, and adds a new warehouse by name.
 * The Store is held by value, so the title and every view model call use the name and id it had
 * when the dialog opened. Each successful add rebuilds the list from the view model.
 */
#include "ui/features/admin/warehouses_dialog.h"

#include "ui/core/app_theme.h"
#include "ui/core/decorations.h"
#include "ui/core/icons.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/administration_view_model.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo {

WarehousesDialog::WarehousesDialog(AdministrationViewModel& admin, Store store, QWidget* parent)
    : QDialog(parent), m_admin(admin), m_store(std::move(store)), m_name(new QLineEdit)
{
    setObjectName(QStringLiteral("warehousesDialog"));
    setWindowTitle(QStringLiteral("Склады · ") + m_store.name());
    setMinimumWidth(460);

    auto* title = new QLabel(windowTitle());
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);
    auto* listHolder = new QWidget;
    m_list = new QVBoxLayout(listHolder);
    m_list->setContentsMargins(0, 0, 0, 0);

    m_name->setObjectName(QStringLiteral("newWarehouseName"));
    m_name->setPlaceholderText(QStringLiteral("Новый склад"));
    auto* hint = new QLabel(QStringLiteral("Например: подсобка, витрина"));
    AppTheme::setTextStyle(hint, AppTheme::TextStyle::Label);
    AppTheme::setTone(hint, AppTheme::mutedTone);
    auto* addButton = new QPushButton(QStringLiteral("Добавить"));
    addButton->setObjectName(QStringLiteral("addWarehouseButton"));
    connect(addButton, &QPushButton::clicked, this, &WarehousesDialog::add);
    // Enter in the field adds, just as the button does.
    connect(m_name, &QLineEdit::returnPressed, this, &WarehousesDialog::add);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_name, 1);
    addRow->addWidget(addButton);

    auto* buttons = new QDialogButtonBox;
    auto* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(listHolder);
    layout->addWidget(makeDivider(Qt::Horizontal));
    layout->addLayout(addRow);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    rebuild();
}

void WarehousesDialog::rebuild()
{
    // Clears the rows before refilling; deleteLater hands each row widget's deletion to the event
    // loop.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (const Warehouse& warehouse : m_admin.warehouses(m_store.id())) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("warehouse_%1").arg(warehouse.id()));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 4, 0, 4);
        auto* icon = new QLabel;
        icon->setPixmap(materialIcon(QStringLiteral("warehouse"), AppTheme::muted()).pixmap(22, 22));
        QString text = warehouse.name();
        // The <br> tag makes the label treat the text as rich text under Qt's automatic detection,
        // so the note sits on a second line under the name.
        if (warehouse.isDefault())
            text += QStringLiteral("<br><span>основной — сюда попадают поступления</span>");
        auto* label = new QLabel(text);
        row->addWidget(icon);
        row->addWidget(label, 1);
        m_list->addWidget(line);
    }
}

void WarehousesDialog::add()
{
    try {
        // The name goes as typed, with no check in this dialog.
        m_admin.saveWarehouse(m_name->text(), m_store.id());
    } catch (const std::exception& error) {
        // On a failure the typed name stays in the field to be corrected, and the list is not
        // rebuilt.
        showError(this, error);
        return;
    }
    // Cleared only after success, ready for the next name.
    m_name->clear();
    rebuild();
}

} // namespace vildo
