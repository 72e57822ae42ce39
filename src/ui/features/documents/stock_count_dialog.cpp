/*
 * Drives a zone-by-zone stock count held in a StockCount taken from the inventory. A stacked
 * widget holds two pages. On the counting page, scans and typed quantities go into the current
 * zone. On the finishing page, goods that no zone counted are ticked to be counted as zero before
 * posting. Each changed signal of the count refreshes the counted list, the state line and the
 * finish button. Saving keeps a draft; both saving and posting reload the inventory and close the
 * dialog as accepted.
 */
#include "ui/features/documents/stock_count_dialog.h"

#include "core/quantity.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/error_line.h"
#include "ui/core/field_rows.h"
#include "ui/core/scan_catcher.h"
#include "ui/features/documents/product_for_code.h"
#include "ui/features/documents/stock_count_models.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace vildo {

namespace {

// Both lists are read-only: no selection and no editing, with the first column stretched and the
// others sized to their content. The uncounted list's check boxes still toggle, since check state
// is not handled through edit triggers.
QTableView* listTable(const QString& objectName, QAbstractItemModel* model, QWidget* parent)
{
    auto* table = new QTableView(parent);
    table->setObjectName(objectName);
    table->setModel(model);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return table;
}

} // namespace

StockCountDialog::StockCountDialog(InventoryViewModel& inventory, const DocumentsAccess& access,
                                   std::optional<qint64> draftId, QWidget* parent)
    : QDialog(parent), m_inventory(inventory), m_access(access), m_count(inventory.stockCount())
{
    setObjectName(QStringLiteral("stockCountDialog"));
    setWindowTitle(QStringLiteral("Пересчёт по зонам"));
    setModal(true);
    resize(820, 620);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("Пересчёт по зонам"), this);
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    layout->addWidget(heading);
    m_state = hintLabel(QString(), this);
    m_state->setObjectName(QStringLiteral("countState"));
    layout->addWidget(m_state);

    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);

    // Counting: the zone, a typed quantity, what was counted.
    auto* counting = new QWidget(m_pages);
    auto* countLayout = new QVBoxLayout(counting);
    countLayout->setContentsMargins(0, 0, 0, 0);
    auto* entry = new QHBoxLayout;
    m_zone = new QComboBox(counting);
    m_zone->setObjectName(QStringLiteral("countZone"));
    m_zone->setEditable(true);
    m_zone->setInsertPolicy(QComboBox::NoInsert);
    m_zone->lineEdit()->setPlaceholderText(QStringLiteral("Торговый зал, склад, витрина…"));
    // The zone is taken when typing ends or when an item is picked, so a new zone name counts as
    // soon as the field loses focus.
    connect(m_zone->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { setZone(m_zone->currentText()); });
    connect(m_zone, &QComboBox::activated, this, [this] { setZone(m_zone->currentText()); });
    entry->addWidget(labelled(QStringLiteral("Зона"), m_zone, nullptr, counting), 2);
    m_product = new QComboBox(counting);
    m_product->setObjectName(QStringLiteral("countProduct"));
    m_product->setEditable(true);
    m_product->setInsertPolicy(QComboBox::NoInsert);
    m_product->lineEdit()->setPlaceholderText(QStringLiteral("Название товара"));
    // Only active products are offered, each with its id as item data; the completer matches text
    // anywhere in the name.
    for (const Product& product : m_inventory.activeProducts())
        m_product->addItem(product.name(), product.id());
    m_product->completer()->setFilterMode(Qt::MatchContains);
    m_product->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // No product is chosen at first, and recordTyped refuses until one is.
    m_product->setCurrentIndex(-1);
    entry->addWidget(labelled(QStringLiteral("Товар без штрихкода"), m_product, nullptr, counting), 4);
    m_quantity = quantityField(QStringLiteral("countQuantity"), 1, QStringLiteral("1"), counting);
    connect(m_quantity.edit, &QLineEdit::returnPressed, this, &StockCountDialog::recordTyped);
    entry->addWidget(labelled(QStringLiteral("Насчитано"), m_quantity.edit, nullptr, counting), 1);
    auto* record = textButton(QStringLiteral("Записать"), QStringLiteral("countRecord"), counting);
    // Not an auto-default, so Enter is not routed to this button; Enter in the quantity field
    // records through returnPressed instead.
    record->setAutoDefault(false);
    connect(record, &QPushButton::clicked, this, &StockCountDialog::recordTyped);
    entry->addWidget(record, 0, Qt::AlignBottom);
    countLayout->addLayout(entry);
    m_lastScan =
        hintLabel(QStringLiteral("Сканируйте товары зоны: каждый скан прибавляет одну штуку."), counting);
    m_lastScan->setObjectName(QStringLiteral("countLastScan"));
    countLayout->addWidget(m_lastScan);
    m_counted = new CountedTableModel(this);
    m_countedTable = listTable(QStringLiteral("countTable"), m_counted, counting);
    countLayout->addWidget(m_countedTable, 1);
    m_pages->addWidget(counting);

    // Finishing: what no zone counted.
    auto* finishing = new QWidget(m_pages);
    auto* finishLayout = new QVBoxLayout(finishing);
    finishLayout->setContentsMargins(0, 0, 0, 0);
    finishLayout->addWidget(hintLabel(
        QStringLiteral("Эти товары есть по учёту, но ни в одной зоне не пересчитаны. Отметьте те, которых "
                       "нет: они будут списаны в ноль; остальные останутся как есть."),
        finishing));
    m_uncounted = new UncountedTableModel(this);
    auto* uncountedTable = listTable(QStringLiteral("countUncounted"), m_uncounted, finishing);
    finishLayout->addWidget(uncountedTable, 1);
    auto* finishButtons = new QHBoxLayout;
    auto* back = textButton(QStringLiteral("Назад к пересчёту"), QStringLiteral("countBack"), finishing);
    // Going back shows «Закончить пересчёт» again, which finish hid.
    connect(back, &QPushButton::clicked, this, [this] {
        m_pages->setCurrentIndex(0);
        m_finish->show();
    });
    finishButtons->addWidget(back);
    auto* allZero = textButton(QStringLiteral("Все — нулём"), QStringLiteral("countAllZero"), finishing);
    // Ticks every uncounted product at once; each one can still be unticked by hand afterwards.
    connect(allZero, &QPushButton::clicked, this, [this] { m_uncounted->setAllZeroed(true); });
    finishButtons->addWidget(allZero);
    finishButtons->addStretch();
    auto* postButton = filledButton(QStringLiteral("Провести пересчёт"), QStringLiteral("check"),
                                    QStringLiteral("countPost"), finishing);
    postButton->setAutoDefault(false);
    connect(postButton, &QPushButton::clicked, this, &StockCountDialog::post);
    finishButtons->addWidget(postButton);
    finishLayout->addLayout(finishButtons);
    m_pages->addWidget(finishing);

    m_error = errorLabel(QStringLiteral("countError"), this);
    layout->addWidget(m_error);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = textButton(QStringLiteral("Закрыть"), QStringLiteral("countClose"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    auto* save =
        textButton(QStringLiteral("Сохранить и продолжить позже"), QStringLiteral("countSave"), this);
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &StockCountDialog::saveForLater);
    buttons->addWidget(save);
    m_finish = filledButton(QStringLiteral("Закончить пересчёт"), QStringLiteral("fact_check"),
                            QStringLiteral("countFinish"), this);
    m_finish->setAutoDefault(false);
    connect(m_finish, &QPushButton::clicked, this, &StockCountDialog::finish);
    buttons->addWidget(m_finish);
    layout->addLayout(buttons);

    // The drop-downs as tall as the quantity field beside them, so the captions line up.
    for (QComboBox* box : {m_zone, m_product})
        box->setMinimumHeight(m_quantity.edit->sizeHint().height());

    auto* scans = new ScanCatcher(this);
    connect(scans, &ScanCatcher::scanned, this, &StockCountDialog::scanned);
    // Connected before the count is opened; the refresh call at the end covers the case where
    // opening emits nothing.
    connect(m_count.get(), &StockCount::changed, this, &StockCountDialog::refresh);
    // A draft that fails to open still leaves the dialog built, with the reason shown in the error
    // line.
    try {
        m_count->open(draftId);
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
    }
    // Zones and the current zone are read after opening, so a resumed draft offers its own zones.
    m_zone->addItems(m_count->zones());
    m_zone->setCurrentText(m_count->zone());
    refresh();
}

void StockCountDialog::refresh()
{
    m_counted->setRows(m_count->rows());
    const int lines = int(m_count->editor().lines().size());
    // Once the count has a draft id, the line shows its line count and zones, e.g. 3 lines in
    // zones A and B read «3 поз., зоны: A, B». A new count instead warns that stock stays as it is
    // until posted.
    m_state->setText(m_count->draftId()
                         ? QStringLiteral("Черновик пересчёта: %1 поз., зоны: %2")
                               .arg(lines)
                               .arg(m_count->zones().isEmpty() ? QStringLiteral("—")
                                                               : m_count->zones().join(QStringLiteral(", ")))
                         : QStringLiteral("Новый пересчёт: остатки не изменятся, пока он не проведён"));
    // Finishing needs at least one counted line.
    m_finish->setEnabled(lines > 0);
}

void StockCountDialog::setZone(const QString& zone)
{
    m_count->setZone(zone);
    // The combo then shows the zone the count actually keeps, should it differ from the typed
    // text.
    if (m_zone->currentText() != m_count->zone())
        m_zone->setCurrentText(m_count->zone());
}

void StockCountDialog::scanned(const QString& code)
{
    m_error->hide();
    // The zone text is taken first, so a scan made while a new zone name is still being typed
    // lands in that zone.
    setZone(m_zone->currentText());
    try {
        // An unknown code may become a new product. The product is added to the typed-entry list
        // and then to the count; declining leaves the count as it was. Either way the last-scan
        // line is not updated.
        if (m_count->scan(code) == DocumentEditor::ScanOutcome::unknown) {
            const std::optional<Product> created = createProductForCode(this, m_inventory, m_access, code);
            if (created) {
                m_product->addItem(created->name(), created->id());
                m_count->addNewProduct(*created);
            }
            return;
        }
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
        return;
    }
    // A known scan shows its running figures for this zone and on the books, found among the rows
    // by product id.
    const Product& product = *m_count->editor().lastScanned();
    for (const CountedRow& row : m_count->rows())
        if (row.product.id() == product.id())
            m_lastScan->setText(QStringLiteral("%1: в этой зоне %2, по учёту %3")
                                    .arg(product.name(), quantities::text(row.inZone, product.unit()),
                                         quantities::text(row.booked, product.unit())));
}

void StockCountDialog::recordTyped()
{
    m_error->hide();
    setZone(m_zone->currentText());
    const int index = m_product->currentIndex();
    // An editable combo keeps its index while other text is typed, so text that no longer matches
    // the item's text means no product is chosen.
    if (index < 0 || m_product->currentText() != m_product->itemText(index)) {
        showError(QStringLiteral("Выберите товар"));
        return;
    }
    const qint64 id = m_product->itemData(index).toLongLong();
    // The product is looked up again among the active products; if it is no longer there, nothing
    // is recorded, yet the fields below are still reset.
    for (const Product& product : m_inventory.activeProducts()) {
        if (product.id() == id) {
            m_count->setCounted(product, m_quantity.value());
            break;
        }
    }
    // The fields are cleared for the next product, and the quantity goes back to 1.
    m_product->setCurrentIndex(-1);
    m_product->setEditText(QString());
    m_quantity.load(1, QStringLiteral("1"));
}

void StockCountDialog::saveForLater()
{
    // An empty count has nothing to save, so the button does nothing.
    if (m_count->editor().lines().isEmpty())
        return;
    try {
        m_count->saveDraft();
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
        return;
    }
    // The inventory is reloaded before closing so its lists include the saved draft.
    m_inventory.load();
    accept();
}

void StockCountDialog::finish()
{
    try {
        // The uncounted list is rebuilt each time, which drops earlier ticks; on failure the
        // dialog stays on the counting page.
        m_uncounted->setRows(m_count->uncounted());
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
        return;
    }
    // Page 1 is the finishing page.
    m_pages->setCurrentIndex(1);
    // Posting is the list's own button now.
    m_finish->hide();
}

void StockCountDialog::post()
{
    // The ticked products are handed to the count before posting. If posting fails, the dialog
    // stays on the finishing page with the error shown.
    m_count->countAsZero(m_uncounted->zeroed());
    try {
        // m_posted is set only on success, so posted() stays empty after a failed attempt.
        m_posted = m_count->post();
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
        return;
    }
    m_inventory.load();
    accept();
}

// The error line stays until the next scan or typed entry hides it.
void StockCountDialog::showError(const QString& text)
{
    m_error->setText(text);
    m_error->show();
}

} // namespace vildo
