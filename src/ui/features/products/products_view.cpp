/*
 * Builds the catalogue page (header buttons, an active/archive switch, a search field with a
 * pause, a table over ProductsTableModel and an empty-state label) and drives the dialogs for the
 * product card, labels, archiving, deletion and CSV import. Each InventoryViewModel::changed
 * signal runs refresh, which reloads the model from the active or archived list, sizes the
 * columns, applies the narrow or wide layout and updates the counts and buttons. Ticks live in the
 * model, and its checksChanged signal updates the bulk buttons. Page width below tableFrom
 * switches the model and table into a compact card layout on every resize.
 */
#include "ui/features/products/products_view.h"

#include "ui/core/app_theme.h"
#include "ui/core/choice_segments.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/dialogs.h"
#include "ui/core/icons.h"
#include "ui/core/page_header.h"
#include "ui/core/snack_bar.h"
#include "ui/features/products/catalogue_import_dialog.h"
#include "ui/features/products/label_print_dialog.h"
#include "ui/features/products/product_dialog.h"
#include "ui/features/products/products_table_model.h"
#include "ui/view_models/session_view_model.h"

#include <QButtonGroup>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vildo {

ProductsView::ProductsView(SessionViewModel& session, InventoryViewModel& inventory, Hooks hooks,
                           QWidget* parent)
    : QWidget(parent), m_session(session), m_inventory(inventory), m_hooks(std::move(hooks)),
      m_access(ProductsAccess::of(session.employee()))
{
    setObjectName(QStringLiteral("productsView"));
    // With no hook given, the menu runs modally at the requested point; a supplied hook replaces
    // this entirely.
    if (!m_hooks.runMenu)
        m_hooks.runMenu = [](QMenu& menu, QPoint at) { menu.exec(at); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    m_delete = textButton(QString(), QStringLiteral("productsDelete"), this);
    m_delete->setIcon(materialIcon(QStringLiteral("delete"), AppTheme::error()));
    // The ticked products are read when the button is clicked, not when it is built, so the action
    // always uses the current ticks.
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteProducts(m_model->checkedProducts()); });
    m_labels = textButton(QString(), QStringLiteral("productsLabels"), this);
    m_labels->setIcon(materialIcon(QStringLiteral("qr_code_2"), AppTheme::primary()));
    connect(m_labels, &QPushButton::clicked, this, [this] { openLabels(m_model->checkedProducts()); });
    m_new = filledButton(QStringLiteral("Новый товар"), QStringLiteral("add"), QStringLiteral("productsNew"),
                         this);
    connect(m_new, &QPushButton::clicked, this, [this] { openCard(std::nullopt); });
    m_import = textButton(QStringLiteral("Импорт"), QStringLiteral("productsImport"), this);
    m_import->setIcon(materialIcon(QStringLiteral("file_upload"), AppTheme::primary()));
    connect(m_import, &QPushButton::clicked, this, &ProductsView::importCatalogue);
    m_header =
        new PageHeader(QStringLiteral("Товары"), QString(), {m_delete, m_labels, m_import, m_new}, this);
    layout->addWidget(m_header);

    m_switch = new QWidget(this);
    m_switch->setObjectName(QStringLiteral("productsSwitch"));
    auto* segments = new QHBoxLayout(m_switch);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(4);
    m_activeSegment = segment(QString(), QStringLiteral("productsActive"), m_switch);
    m_archiveSegment = segment(QString(), QStringLiteral("productsArchive"), m_switch);
    // A QButtonGroup is exclusive by default, so ticking one segment unticks the other.
    auto* group = new QButtonGroup(m_switch);
    group->addButton(m_activeSegment);
    group->addButton(m_archiveSegment);
    // Matches m_archive, which starts false.
    m_activeSegment->setChecked(true);
    connect(m_activeSegment, &QToolButton::clicked, this, [this] { showArchive(false); });
    connect(m_archiveSegment, &QToolButton::clicked, this, [this] { showArchive(true); });
    segments->addWidget(m_activeSegment);
    segments->addWidget(m_archiveSegment);
    segments->addStretch();
    layout->addWidget(m_switch);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("productsSearch"));
    m_search->setPlaceholderText(QStringLiteral("Название, штрихкод или артикул"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(materialIcon(QStringLiteral("search"), AppTheme::muted()),
                        QLineEdit::LeadingPosition);
    layout->addWidget(m_search);
    // Single-shot and restarted on every keystroke, so the filter runs once, searchDelayMs after
    // the last key: with 150 ms and keys at 0, 100 and 200 ms it runs at 350 ms.
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(m_hooks.searchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this, &ProductsView::applySearch);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Emptying the field (the clear button) shows everything again at once.
        if (text.isEmpty() || m_hooks.searchDelayMs <= 0)
            applySearch();
        else
            m_searchTimer->start();
    });

    m_model = new ProductsTableModel(this);
    // Access is set before any products arrive, so the model knows which columns exist (for
    // example whether there is a cost column) before the first load.
    m_model->setAccess(m_access);
    // Ticking or unticking a row updates the delete and label counts in the header.
    connect(m_model, &ProductsTableModel::checksChanged, this, &ProductsView::refreshHeader);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("productsTable"));
    m_table->setModel(m_model);
    // Rows are never selected; row state is the model's ticks, and actions come from clicks on the
    // name and menu cells.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setMouseTracking(true);
    m_table->verticalHeader()->hide();
    // Rows of one height: the view then lays out a large catalogue without measuring every row.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(40);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_table, &QTableView::clicked, this, &ProductsView::cellClicked);
    layout->addWidget(m_table, 1);

    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("productsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    AppTheme::setTone(m_empty, AppTheme::mutedTone);
    layout->addWidget(m_empty, 1);

    // Connected before the first refresh, so every later inventory change (including those caused
    // by this page's archive, restore and delete actions) reloads the table.
    connect(&m_inventory, &InventoryViewModel::changed, this, &ProductsView::refresh);
    refresh();
}

void ProductsView::refresh()
{
    // The model keeps its current filter text, so a reload after an edit still shows only the
    // matching rows.
    const QList<Product>& shown = m_archive ? m_inventory.archivedProducts() : m_inventory.activeProducts();
    m_model->setProducts(shown);

    // Columns are measured after setProducts, because longestTexts reads the newly loaded list;
    // applyWidth then hides columns for the narrow layout, since the reset shows them again.
    fitColumns();

    applyWidth();

    const qsizetype activeCount = m_inventory.activeProducts().size();
    const qsizetype archivedCount = m_inventory.archivedProducts().size();
    m_activeSegment->setText(QStringLiteral("Активные (%1)").arg(activeCount));
    m_archiveSegment->setText(QStringLiteral("Архив (%1)").arg(archivedCount));
    // The switch stays visible while the archive is shown, even if it has just become empty, so
    // the user can still get back to the active list.
    m_switch->setVisible(archivedCount > 0 || m_archive);

    m_empty->setText(m_archive ? QStringLiteral("Архив пуст.")
                               : QStringLiteral("Товары не найдены. Добавьте первую позицию."));
    // rowCount counts only rows that pass the filter, so a search with no match also shows the
    // empty label instead of an empty table.
    const bool empty = m_model->rowCount() == 0;
    m_empty->setVisible(empty);
    m_table->setVisible(!empty);
    refreshHeader();
}

void ProductsView::fitColumns()
{
    // The name takes what the other columns leave; each of them is as wide as its widest text, so a long
    // name is not cut while a code column stands half empty. A category may not take the whole row.
    using Column = ProductsTableModel::Column;
    constexpr int padding = 24;
    constexpr int widestCategory = 220;
    QHeaderView* header = m_table->horizontalHeader();
    // Measured in the fonts the theme gives them.
    m_table->ensurePolished();
    header->ensurePolished();
    QFont bold = m_table->font();
    bold.setBold(true);
    const QFontMetrics regular(m_table->font());
    const QFontMetrics strong(bold);
    const QFontMetrics heading(header->font());
    // Sections are walked through columnAt because the set of columns depends on the access
    // rights.
    for (int section = 0; section < m_model->columnCount(); ++section) {
        const Column column = m_model->columnAt(section);
        if (column == Column::Name) {
            // The name column takes whatever width the others leave.
            header->setSectionResizeMode(section, QHeaderView::Stretch);
            continue;
        }
        // The check and menu columns only hold a small control, so they keep a fixed 44 px.
        if (column == Column::Check || column == Column::Menu) {
            header->setSectionResizeMode(section, QHeaderView::Fixed);
            m_table->setColumnWidth(section, 44);
            continue;
        }
        // Interactive lets the user drag these columns wider after the automatic fit.
        header->setSectionResizeMode(section, QHeaderView::Interactive);
        int width = heading.horizontalAdvance(
            m_model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString());
        // Low stock is shown in bold.
        const QFontMetrics& cells = column == Column::Stock ? strong : regular;
        // Several of the longest texts are measured, not just the first, because the text with the
        // most characters is not always the widest in pixels.
        for (const QString& text : m_model->longestTexts(column))
            width = std::max(width, cells.horizontalAdvance(text));
        width += padding;
        if (column == Column::Category)
            width = std::min(width, widestCategory);
        m_table->setColumnWidth(section, width);
    }
}

void ProductsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void ProductsView::applyWidth()
{
    // Example: at 700 px wide (below tableFrom, 760) the category, code, cost and stock columns
    // are hidden. Columns are hidden again on every call because a model reset shows them all once
    // more.
    const bool compact = width() < tableFrom;
    using Column = ProductsTableModel::Column;
    for (int section = 0; section < m_model->columnCount(); ++section) {
        const Column column = m_model->columnAt(section);
        m_table->setColumnHidden(section, compact && (column == Column::Category || column == Column::Code ||
                                                      column == Column::Cost || column == Column::Stock));
    }
    // The model, header and row height change only when the mode actually flips, not on every
    // resize event.
    if (compact == m_model->compact())
        return;
    m_model->setCompact(compact);
    m_table->horizontalHeader()->setVisible(!compact);
    m_table->setShowGrid(false);
    // The compact rows are 60 px high to fit the two-line card; table rows are 40 px.
    m_table->verticalHeader()->setDefaultSectionSize(compact ? 60 : 40);
}

void ProductsView::refreshHeader()
{
    // The subtitle counts the whole active or archived list, not the rows that pass the search.
    const qsizetype shown =
        m_archive ? m_inventory.archivedProducts().size() : m_inventory.activeProducts().size();
    m_header->setSubtitle(
        (m_archive ? QStringLiteral("%1 позиций в архиве") : QStringLiteral("%1 позиций в каталоге"))
            .arg(shown));
    const qsizetype checked = m_model->checkedProducts().size();
    m_delete->setText(QStringLiteral("Удалить (%1)").arg(checked));
    // Delete needs edit rights and at least one tick; the label button stays visible (outside the
    // archive) but is disabled until something is ticked.
    m_delete->setVisible(m_access.edit && checked > 0);
    m_labels->setText(QStringLiteral("Этикетки (%1)").arg(checked));
    m_labels->setVisible(m_access.print && !m_archive);
    m_labels->setEnabled(checked > 0);
    // New product and import are hidden in the archive, where products are only restored or
    // deleted.
    m_new->setVisible(m_access.edit && !m_archive);
    m_import->setVisible(m_access.edit && !m_archive);
    const bool empty = m_model->rowCount() == 0;
    m_empty->setVisible(empty);
    m_table->setVisible(!empty);
}

void ProductsView::applySearch()
{
    // Stopped so that a direct call (the public entry point) is not followed by a second filter
    // when a pending timer fires.
    m_searchTimer->stop();
    m_model->setFilter(m_search->text());
    applyWidth(); // a reset model brings hidden columns back
    refreshHeader();
}

void ProductsView::showArchive(bool archive)
{
    // Both segments are set on every call, because a direct call does not pass through the button
    // group.
    m_archiveSegment->setChecked(archive);
    m_activeSegment->setChecked(!archive);
    if (archive == m_archive)
        return;
    m_archive = archive;
    // Ticks from one list are dropped before switching to the other list, so a bulk action never
    // mixes active and archived products.
    m_model->clearChecks();
    refresh();
}

void ProductsView::cellClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Only the menu cell and the name cell react; opening the card additionally needs edit rights
    // and the active list.
    const auto column = m_model->columnAt(index.column());
    if (column == ProductsTableModel::Column::Menu)
        openRowMenu(index.row());
    else if (column == ProductsTableModel::Column::Name && m_access.edit && !m_archive)
        openCard(m_model->productAt(index.row()));
}

void ProductsView::openRowMenu(int row)
{
    // The row comes from callers outside the table as well, so out-of-range rows are ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy, so the menu actions do not hold a reference into the model's list, which a refresh
    // replaces.
    const Product product = m_model->productAt(row);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("productMenu"));
    // Adds a named action that runs the given callback when triggered; the object names let the
    // actions be found by name.
    const auto item = [&](const QString& text, const QString& name, std::function<void()> run) {
        QAction* action = menu.addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, std::move(run));
    };
    // The entries depend on rights and list. An employee who can print sees the label entry in the
    // active list. Edit rights add "edit" and "archive" in the active list, "restore" in the
    // archive, and "delete" in both lists.
    if (m_access.print && !m_archive)
        item(QStringLiteral("Печать QR-этикетки"), QStringLiteral("menuLabel"),
             [this, product] { openLabels({product}); });
    if (m_access.edit && !m_archive) {
        item(QStringLiteral("Изменить"), QStringLiteral("menuEdit"), [this, product] { openCard(product); });
        item(QStringLiteral("В архив"), QStringLiteral("menuArchive"),
             [this, product] { archiveProduct(product); });
    }
    if (m_access.edit && m_archive)
        item(QStringLiteral("Вернуть из архива"), QStringLiteral("menuRestore"),
             [this, product] { restoreProduct(product); });
    if (m_access.edit)
        item(QStringLiteral("Удалить навсегда"), QStringLiteral("menuDelete"),
             [this, product] { deleteProducts({product}); });
    // With no permitted action, no menu is shown at all.
    if (menu.actions().isEmpty())
        return;
    // The menu opens under the bottom-left corner of the row's last column.
    const QRect cell = m_table->visualRect(m_model->index(row, m_model->columnCount() - 1));
    m_hooks.runMenu(menu, m_table->viewport()->mapToGlobal(cell.bottomLeft()));
}

void ProductsView::openCard(const std::optional<Product>& product)
{
    if (!m_access.edit)
        return;
    // An empty optional opens the card for a new product; a product opens it for editing.
    ProductDialog card(m_inventory, m_access, product, this);
    if (Dialogs::exec(card) != QDialog::Accepted || !card.saved())
        return;
    showSuccess(this, QStringLiteral("Товар «%1» сохранён").arg(card.saved()->name()));
    // The card can ask for labels of the saved product right after saving; openLabels applies its
    // own checks.
    if (card.printAfter())
        openLabels({*card.saved()});
}

void ProductsView::openLabels(const QList<Product>& products)
{
    // Without print rights or with nothing to print, nothing happens.
    if (!m_access.print || products.isEmpty())
        return;
    // The label service is an optional hook; without it the user gets an error message instead of
    // a dialog.
    if (!m_hooks.labels) {
        showError(this, QStringLiteral("Печать этикеток недоступна."));
        return;
    }
    LabelPrintDialog dialog(m_inventory, *m_hooks.labels, m_access, products, this);
    if (Dialogs::exec(dialog) == QDialog::Accepted)
        showSuccess(this, QStringLiteral("Этикетки отправлены на печать"));
}

bool ProductsView::confirm(const QString& objectName, const QString& title, const QString& text,
                           const QString& acceptText)
{
    QDialog dialog(this);
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(title);
    dialog.setModal(true);
    dialog.setFixedWidth(480);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* heading = new QLabel(title, &dialog);
    heading->setObjectName(QStringLiteral("confirmTitle"));
    heading->setWordWrap(true);
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    layout->addWidget(heading);
    auto* body = new QLabel(text, &dialog);
    body->setObjectName(QStringLiteral("confirmText"));
    body->setWordWrap(true);
    // A wrapped label does not tell a dialog its height: give it the height its width needs.
    body->setFixedWidth(432);
    // 432 px is the dialog's fixed 480 px width minus the 24 px margins on each side.
    body->setMinimumHeight(body->heightForWidth(432));
    layout->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = textButton(QStringLiteral("Отмена"), QStringLiteral("confirmCancel"), &dialog);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* accept = filledButton(acceptText, QString(), QStringLiteral("confirmAccept"), &dialog);
    // Only the deletion dialog marks its accept button with the "danger" property.
    accept->setProperty("danger", objectName == QLatin1String("deleteConfirm"));
    connect(accept, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(accept);
    layout->addLayout(buttons);
    // Keyboard focus starts on the cancel button, not on the confirming one.
    cancel->setFocus();
    return Dialogs::exec(dialog) == QDialog::Accepted;
}

void ProductsView::archiveProduct(const Product& product)
{
    const QString text =
        product.name() +
        QStringLiteral("\n\nТовар исчезнет из кассы и каталога, но останется в архиве — его можно "
                       "вернуть в любой момент.");
    if (!confirm(QStringLiteral("archiveConfirm"), QStringLiteral("Архивировать товар?"), text,
                 QStringLiteral("В архив")))
        return;
    try {
        // The product is unticked first, so the tick set does not keep an id that leaves the shown
        // list. Any exception from the inventory is shown as an error message.
        m_model->setChecked(product.id(), false);
        m_inventory.archiveProduct(product.id());
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void ProductsView::restoreProduct(const Product& product)
{
    // Restoring needs no confirmation; like archiving, it unticks the product first.
    try {
        m_model->setChecked(product.id(), false);
        m_inventory.restoreProduct(product.id());
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void ProductsView::deleteProducts(const QList<Product>& products)
{
    if (!m_access.edit || products.isEmpty())
        return;
    int sales = 0;
    int documents = 0;
    QStringList lines;
    // Usage is added up over all products before asking. If any lookup throws, the error is shown
    // and nothing is deleted.
    try {
        for (const Product& product : products) {
            const ProductUsage usage = m_inventory.productUsage(product.id());
            sales += usage.sales;
            documents += usage.documents;
        }
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    // At most namesListed names are listed: for 11 products, eight names are followed by a line "…
    // и ещё 3".
    for (qsizetype i = 0; i < products.size() && i < namesListed; ++i)
        lines << products.at(i).name();
    if (products.size() > namesListed)
        lines << QStringLiteral("… и ещё %1").arg(products.size() - namesListed);
    const QString usage =
        sales > 0 || documents > 0
            ? QStringLiteral("В продажах: %1 строк, в накладных: %2 строк. Они останутся в отчётах со старым "
                             "названием и ценой, но карточка товара исчезнет навсегда.")
                  .arg(sales)
                  .arg(documents)
            : QStringLiteral("Товар не участвовал в продажах и накладных.");
    const QString text =
        lines.join(QChar(u'\n')) + QStringLiteral("\n\n") + usage +
        QStringLiteral("\n\nДействие нельзя отменить. Если товар может понадобиться позже — лучше "
                       "отправить его в архив.");
    // One product gets a singular title; several get their count in the title.
    const QString title = products.size() == 1
                              ? QStringLiteral("Удалить товар навсегда?")
                              : QStringLiteral("Удалить %1 товаров навсегда?").arg(products.size());
    if (!confirm(QStringLiteral("deleteConfirm"), title, text, QStringLiteral("Удалить навсегда")))
        return;
    QList<qint64> ids;
    for (const Product& product : products)
        ids << product.id();
    // If deletion fails, the method returns before unticking, so the ticks stay for another
    // attempt.
    try {
        m_inventory.deleteProducts(ids);
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    for (const qint64 id : ids)
        m_model->setChecked(id, false);
    showSuccess(this, products.size() == 1 ? QStringLiteral("Товар «%1» удалён").arg(products.first().name())
                                           : QStringLiteral("Удалено товаров: %1").arg(products.size()));
}

void ProductsView::importCatalogue()
{
    if (!m_access.edit)
        return;
    // An empty path means the file choice was cancelled.
    const QString path = Dialogs::chooseOpenFile(this, QStringLiteral("Импорт товаров"),
                                                 QStringLiteral("Таблицы CSV (*.csv *.txt)"));
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showError(this, QStringLiteral("Не удалось открыть файл «%1»").arg(name));
        return;
    }
    // The dialog reads and checks the file off the window's thread.
    CatalogueImportDialog dialog(m_inventory, name, file.readAll(), m_access.costs, this);
    // A success message appears only when at least one product was imported.
    if (Dialogs::exec(dialog) == QDialog::Accepted && dialog.imported() > 0)
        showSuccess(this, QStringLiteral("Загружено товаров: %1").arg(dialog.imported()));
}

} // namespace vildo
