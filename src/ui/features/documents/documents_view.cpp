/*
 * The documents page: a header whose buttons depend on the employee's access, a table of the
 * inventory's documents, and a label shown in the table's place when there are none. refresh
 * reloads the model from the InventoryViewModel each time it emits changed. A click on the last
 * column opens the row menu; a click elsewhere on a draft resumes it, in StockCountDialog for an
 * inventory count and in DocumentDialog otherwise. Methods that open editors, delete drafts or
 * cancel documents check documents access again. Loading, deleting a draft and printing catch
 * exceptions and show them as errors.
 */
#include "ui/features/documents/documents_view.h"

#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/dialogs.h"
#include "ui/core/icons.h"
#include "ui/core/page_header.h"
#include "ui/core/snack_bar.h"
#include "ui/features/documents/cancel_document_dialog.h"
#include "ui/features/documents/document_dialog.h"
#include "ui/features/documents/document_row_delegate.h"
#include "ui/features/documents/documents_table_model.h"
#include "ui/features/documents/stock_count_dialog.h"
#include "ui/view_models/session_view_model.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace vildo {

DocumentsView::DocumentsView(SessionViewModel& session, InventoryViewModel& inventory, Hooks hooks,
                             QWidget* parent)
    : QWidget(parent), m_session(session), m_inventory(inventory), m_hooks(std::move(hooks)),
      m_access(DocumentsAccess::of(session.employee()))
{
    setObjectName(QStringLiteral("documentsView"));
    // With no menu runner given, the menu runs modally at the point, so openRowMenu can always
    // call the hook.
    if (!m_hooks.runMenu)
        m_hooks.runMenu = [](QMenu& menu, QPoint at) { menu.exec(at); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    QList<QWidget*> actions;
    if (m_hooks.openSuppliers) {
        auto* suppliers =
            textButton(QStringLiteral("Поставщики"), QStringLiteral("documentsSuppliers"), this);
        suppliers->setIcon(materialIcon(QStringLiteral("local_shipping"), AppTheme::primary()));
        connect(suppliers, &QPushButton::clicked, this, [this] { m_hooks.openSuppliers(this); });
        actions << suppliers;
    }
    // The UPD import needs both the hook and documents access; the suppliers button needs only its
    // hook.
    if (m_hooks.importUpd && m_access.documents) {
        auto* upd = textButton(QStringLiteral("Импорт УПД"), QStringLiteral("documentsImportUpd"), this);
        upd->setIcon(materialIcon(QStringLiteral("upload_file"), AppTheme::primary()));
        connect(upd, &QPushButton::clicked, this, [this] { m_hooks.importUpd(this); });
        actions << upd;
    }
    if (m_access.documents) {
        auto* count = textButton(QStringLiteral("Пересчёт по зонам"), QStringLiteral("documentsCount"), this);
        count->setIcon(materialIcon(QStringLiteral("qr_code_scanner"), AppTheme::primary()));
        connect(count, &QPushButton::clicked, this, &DocumentsView::openStockCount);
        actions << count;
        auto* create = filledButton(QStringLiteral("Новый документ"), QStringLiteral("add"),
                                    QStringLiteral("documentsNew"), this);
        connect(create, &QPushButton::clicked, this, &DocumentsView::openNewDocument);
        actions << create;
    }
    m_header = new PageHeader(QStringLiteral("Склад"),
                              QStringLiteral("Поступления, списания и инвентаризации"), actions, this);
    layout->addWidget(m_header);

    // Costs access decides whether the model has a Total column at all.
    m_model = new DocumentsTableModel(m_access.costs, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("documentsTable"));
    m_table->setModel(m_model);
    // Only the Document column gets the two-line painting; badge, total and menu cells use the
    // default look.
    m_table->setItemDelegateForColumn(m_model->columnOf(DocumentsTableModel::Column::Document),
                                      new DocumentRowDelegate(m_table));
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    // 36 matches the badge's logical side, so the badge is shown at its drawn size.
    m_table->setIconSize(QSize(36, 36));
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // 60 pixels, the same as the delegate's sizeHint, so its vertically centred block fits each
    // row.
    m_table->verticalHeader()->setDefaultSectionSize(60);
    QHeaderView* header = m_table->horizontalHeader();
    // The document column takes the spare width; the total gets 150 pixels and the badge and menu
    // 52 each.
    for (int section = 0; section < m_model->columnCount(); ++section) {
        switch (m_model->columnAt(section)) {
        case DocumentsTableModel::Column::Document:
            header->setSectionResizeMode(section, QHeaderView::Stretch);
            break;
        case DocumentsTableModel::Column::Total:
            header->setSectionResizeMode(section, QHeaderView::Fixed);
            m_table->setColumnWidth(section, 150);
            break;
        default:
            header->setSectionResizeMode(section, QHeaderView::Fixed);
            m_table->setColumnWidth(section, 52);
        }
    }
    connect(m_table, &QTableView::clicked, this, &DocumentsView::cellClicked);
    layout->addWidget(m_table, 1);

    m_empty = new QLabel(QStringLiteral("Документов пока нет"), this);
    m_empty->setObjectName(QStringLiteral("documentsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    AppTheme::setTone(m_empty, AppTheme::mutedTone);
    layout->addWidget(m_empty, 1);

    // Connected before the first refresh, so any change to the inventory rebuilds the whole list
    // from its current documents.
    connect(&m_inventory, &InventoryViewModel::changed, this, &DocumentsView::refresh);
    refresh();
}

void DocumentsView::refresh()
{
    m_model->setDocuments(m_inventory.documents());
    // Either the table or the empty label is shown, never both.
    const bool empty = m_model->rowCount() == 0;
    m_empty->setVisible(empty);
    m_table->setVisible(!empty);
}

void DocumentsView::cellClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The menu cell opens the menu even on a draft, instead of resuming it.
    if (m_model->columnAt(index.column()) == DocumentsTableModel::Column::Menu) {
        openRowMenu(index.row());
        return;
    }
    // A draft opens where it was left.
    const StockDocument& document = m_model->documentAt(index.row());
    // Clicks on posted, cancelled or corrected rows do nothing.
    if (document.status() == DocumentStatus::draft)
        resumeDraft(document.id());
}

void DocumentsView::pageShown()
{
    try {
        // A failed load is shown as an error, and the list keeps the documents it already had.
        m_inventory.load();
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void DocumentsView::openNewDocument()
{
    runDocumentDialog(std::nullopt);
}

void DocumentsView::resumeDraft(qint64 id)
{
    runDocumentDialog(id);
}

void DocumentsView::runDocumentDialog(std::optional<qint64> draftId)
{
    // Without documents access nothing opens and nothing is shown.
    if (!m_access.documents)
        return;
    if (draftId) {
        // A count kept over days goes on in its own window, zone by zone.
        const auto found = std::find_if(m_inventory.documents().cbegin(), m_inventory.documents().cend(),
                                        [&](const StockDocument& d) { return d.id() == *draftId; });
        if (found != m_inventory.documents().cend() &&
            documentTypeFromCode(found->type()) == DocumentType::inventory) {
            // The count window's result is not looked at, and no message follows it.
            StockCountDialog count(m_inventory, m_access, draftId, this);
            Dialogs::exec(count);
            return;
        }
    }
    DocumentDialog dialog(m_inventory, m_access, this, draftId);
    // A rejected dialog shows nothing. An accepted one shows the posted message if a document was
    // made, else the draft message if one was saved, else nothing.
    if (Dialogs::exec(dialog) != QDialog::Accepted)
        return;
    if (dialog.created())
        showSuccess(this, QStringLiteral("Документ проведён, остатки обновлены"));
    else if (dialog.savedDraft())
        showSuccess(this, QStringLiteral("Черновик сохранён: остатки не изменены"));
}

void DocumentsView::openStockCount()
{
    if (!m_access.documents)
        return;
    StockCountDialog count(m_inventory, m_access, std::nullopt, this);
    Dialogs::exec(count);
}

void DocumentsView::deleteDraft(const StockDocument& document)
{
    // Without access the confirmation is never asked, because the check short-circuits before it.
    if (!m_access.documents ||
        !Dialogs::confirm(this, QStringLiteral("Удалить черновик?"),
                          QStringLiteral("Черновик «%1» будет удалён вместе со всеми позициями.")
                              .arg(DocumentLook::of(document.type()).title),
                          QStringLiteral("Удалить")))
        return;
    try {
        m_inventory.deleteDraft(document.id());
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    // Shown only when deleteDraft did not throw.
    showSuccess(this, QStringLiteral("Черновик удалён"));
}

void DocumentsView::openRowMenu(int row)
{
    // Rows outside the model are ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy, so each action's lambda keeps its own document even if the model's list is replaced
    // while the menu is open.
    const StockDocument document = m_model->documentAt(row);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("documentMenu"));
    // One print action per offer; its object name is built from the form kind's number.
    for (const FormOffer& offer : InventoryViewModel::formsFor(document, m_access)) {
        QAction* action =
            menu.addAction(materialIcon(QStringLiteral("print"), AppTheme::primary()), offer.label);
        action->setObjectName(QStringLiteral("menuForm%1").arg(int(offer.kind)));
        const PrintableFormKind kind = offer.kind;
        connect(action, &QAction::triggered, this, [this, document, kind] { printForm(document, kind); });
    }
    if (m_access.documents && document.status() == DocumentStatus::draft) {
        // A separator goes in only when there is already something above it.
        if (!menu.actions().isEmpty())
            menu.addSeparator();
        QAction* resume = menu.addAction(materialIcon(QStringLiteral("edit_note"), AppTheme::primary()),
                                         QStringLiteral("Продолжить черновик"));
        resume->setObjectName(QStringLiteral("menuResumeDraft"));
        const qint64 id = document.id();
        connect(resume, &QAction::triggered, this, [this, id] { resumeDraft(id); });
        QAction* remove = menu.addAction(QStringLiteral("Удалить черновик"));
        remove->setObjectName(QStringLiteral("menuDeleteDraft"));
        connect(remove, &QAction::triggered, this, [this, document] { deleteDraft(document); });
    }
    // Only a posted document can be cancelled; drafts get resume and delete instead.
    if (m_access.documents && document.status() == DocumentStatus::posted) {
        if (!menu.actions().isEmpty())
            menu.addSeparator();
        QAction* cancel = menu.addAction(QStringLiteral("Отменить документ"));
        cancel->setObjectName(QStringLiteral("menuCancelDocument"));
        connect(cancel, &QAction::triggered, this, [this, document] { cancelDocument(document); });
    }
    // With nothing to offer, no empty menu pops up.
    if (menu.actions().isEmpty())
        return;
    // Anchored under the row's last cell, which is always the Menu column.
    const QRect cell = m_table->visualRect(m_model->index(row, m_model->columnCount() - 1));
    m_hooks.runMenu(menu, m_table->viewport()->mapToGlobal(cell.bottomLeft()));
}

void DocumentsView::printForm(const StockDocument& document, PrintableFormKind kind)
{
    // With no forms service, print requests end in this message.
    if (!m_hooks.forms) {
        showError(this, QStringLiteral("Печать документов недоступна."));
        return;
    }
    try {
        m_inventory.printDocumentForm(*m_hooks.forms, document, kind);
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void DocumentsView::cancelDocument(const StockDocument& document)
{
    if (!m_access.documents)
        return;
    // The dialog does the cancelling; the success message shows only when it was accepted.
    CancelDocumentDialog dialog(m_inventory, document, this);
    if (Dialogs::exec(dialog) == QDialog::Accepted)
        showSuccess(this, QStringLiteral("Документ отменён"));
}

} // namespace vildo
