/*
 * Builds a modal dialog that adds suppliers through the inventory state and lists them, each with
 * its own archive button. The constructor lays out the entry row, the error line and a scroll
 * area, then ties refresh to the state's changed signal. So add and archive only call the state,
 * and the list rebuilds itself when the state reports a change. A refusal from either call is
 * shown in the same error label and leaves the dialog open.
 */
#include "ui/features/suppliers/suppliers_dialog.h"

#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/error_line.h"
#include "ui/core/field_rows.h"
#include "ui/core/icons.h"
#include "ui/view_models/inventory_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vildo {

SuppliersDialog::SuppliersDialog(InventoryViewModel& inventory, QWidget* parent)
    : QDialog(parent), m_inventory(inventory)
{
    setObjectName(QStringLiteral("suppliersDialog"));
    setWindowTitle(QStringLiteral("Поставщики"));
    setModal(true);
    resize(620, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("Поставщики"), this);
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    layout->addWidget(heading);

    auto* row = new QHBoxLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("quickSupplierName"));
    m_phone = new QLineEdit(this);
    m_phone->setObjectName(QStringLiteral("quickSupplierPhone"));
    row->addWidget(labelled(QStringLiteral("Название"), m_name, nullptr, this), 2);
    row->addWidget(labelled(QStringLiteral("Телефон"), m_phone, nullptr, this), 1);
    auto* addButton = new QPushButton(this);
    addButton->setObjectName(QStringLiteral("quickSupplierAdd"));
    addButton->setIcon(materialIcon(QStringLiteral("add"), AppTheme::onPrimary()));
    addButton->setToolTip(QStringLiteral("Добавить"));
    // The button only calls add; the visible list is not touched here and follows from the state's
    // changed signal instead.
    connect(addButton, &QPushButton::clicked, this, &SuppliersDialog::add);
    row->addWidget(addButton, 0, Qt::AlignBottom);
    layout->addLayout(row);
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("quickSupplierNote"));
    layout->addWidget(labelled(QStringLiteral("Комментарий"), m_note, nullptr, this));

    // Add and archive share this one label. It starts hidden and only a refusal shows it. A
    // successful add hides it again, but a successful archive leaves it as it was.
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("quickSupplierError"));
    AppTheme::setTone(m_error, AppTheme::errorTone);
    m_error->hide();
    layout->addWidget(m_error);

    m_scroll = new QScrollArea(this);
    // Resizable, so the list widget that refresh sets stretches to the width of the viewport.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* done =
        filledButton(QStringLiteral("Готово"), QString(), QStringLiteral("quickSuppliersDone"), this);
    // Done only accepts. Nothing is saved on closing, because each add or archive has already gone
    // to the state.
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done);
    layout->addLayout(buttons);

    // Connected before the first refresh so that any change after construction rebuilds the list;
    // the direct call fills it for the state as it is now.
    connect(&m_inventory, &InventoryViewModel::changed, this, &SuppliersDialog::refresh);
    refresh();
}

void SuppliersDialog::refresh()
{
    // The archive button that asked for this may still be inside its click: the old list goes later.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    // Each refresh makes a fresh container. Rows are never updated in place; the whole list is
    // rebuilt from the state's suppliers.
    m_list = new QWidget(m_scroll);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(4);
    for (const Supplier& supplier : m_inventory.suppliers()) {
        auto* line = new QWidget(m_list);
        line->setObjectName(QStringLiteral("quickSupplier"));
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(4, 4, 4, 4);
        lineLayout->setSpacing(12);
        auto* icon = new QLabel(line);
        icon->setPixmap(materialIcon(QStringLiteral("local_shipping"), AppTheme::muted(), 22).pixmap(22, 22));
        lineLayout->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = new QLabel(supplier.name(), line);
        name->setObjectName(QStringLiteral("quickSupplierTitle"));
        texts->addWidget(name);
        // Phone and note are joined only when non-empty. For example, phone "123" with an empty
        // note gives just "123", and both empty give no hint line at all.
        QStringList parts;
        for (const QString& part : {supplier.phone(), supplier.note()})
            if (!part.isEmpty())
                parts << part;
        if (!parts.isEmpty())
            texts->addWidget(hintLabel(parts.join(QStringLiteral(" · ")), line));
        lineLayout->addLayout(texts, 1);
        auto* archiveButton = new QToolButton(line);
        archiveButton->setObjectName(QStringLiteral("quickSupplierArchive"));
        archiveButton->setIcon(materialIcon(QStringLiteral("archive"), AppTheme::muted()));
        archiveButton->setToolTip(QStringLiteral("В архив"));
        // The id is captured by value, so the click does not depend on the Supplier object from
        // this loop.
        const qint64 id = supplier.id();
        connect(archiveButton, &QToolButton::clicked, this, [this, id] { archive(id); });
        lineLayout->addWidget(archiveButton);
        m_listLayout->addWidget(line);
    }
    // The placeholder appears only when the state has no suppliers; suppliers() is read a second
    // time for this check.
    if (m_inventory.suppliers().isEmpty()) {
        auto* none = new QLabel(QStringLiteral("Поставщиков пока нет"), m_list);
        none->setObjectName(QStringLiteral("quickSuppliersEmpty"));
        AppTheme::setTone(none, AppTheme::mutedTone);
        m_listLayout->addWidget(none);
    }
    // The trailing stretch keeps the rows packed at the top when they do not fill the scroll area.
    m_listLayout->addStretch();
    m_scroll->setWidget(m_list);
}

void SuppliersDialog::add()
{
    // saveSupplier takes the name, the note and the phone in that order, which differs from the
    // order of the fields on screen.
    try {
        m_inventory.saveSupplier(m_name->text(), m_note->text(), m_phone->text());
    } catch (const std::exception& error) {
        showRefusal(m_error, error);
        return;
    }
    // Reached only when the save did not throw: the error line is hidden and the fields are
    // cleared for the next supplier.
    m_error->hide();
    m_name->clear();
    m_phone->clear();
    m_note->clear();
}

void SuppliersDialog::archive(qint64 supplierId)
{
    try {
        // Any std::exception from the state becomes a message in the error line. If the archive
        // succeeded, the rebuilt list comes through the changed signal.
        m_inventory.archiveSupplier(supplierId);
    } catch (const std::exception& error) {
        showRefusal(m_error, error);
    }
}

} // namespace vildo
