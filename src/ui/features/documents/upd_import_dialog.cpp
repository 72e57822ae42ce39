/*
 * Shows a read УПД invoice against the catalogue and lets the user settle each line's product
 * before saving it as a draft receipt. UpdImportViewModel holds the plan, the state of each line
 * and the choices made; the dialog reads it and calls it, and each changed signal rebuilds the
 * labels and the choice list through refresh. m_line is the line being decided, m_offered holds
 * the products behind the combo's items, and m_found holds the latest catalogue search for that
 * line. runUpdImport chains the file choice, the reading, the dialog and a reload of the
 * inventory.
 */
#include "ui/features/documents/upd_import_dialog.h"

#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/dialogs.h"
#include "ui/core/error_line.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/upd_import_lines_model.h"
#include "ui/view_models/upd_import_view_model.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace vildo {

namespace {

using LineState = UpdImportViewModel::LineState;
using Column = UpdImportLinesModel::Column;

// The product and how-found columns in the colour of what is still to do: amber to confirm, the primary
// colour for goods to be created.
class LineStateDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (Column(index.column()) != Column::Product && Column(index.column()) != Column::Found)
            return;
        // The state comes from the model's lineStateRole, not from the cell's text.
        const auto state = LineState(index.data(UpdImportLinesModel::lineStateRole).toInt());
        if (state == LineState::needsChoice) {
            option->palette.setColor(QPalette::Text, AppTheme::warning());
            option->font.setBold(true);
        } else if (state == LineState::creates) {
            option->palette.setColor(QPalette::Text, AppTheme::primary());
        }
    }
};

// The item data of «Создать новый товар», which choiceActivated checks before looking among the
// offered products.
constexpr int createChoice = -1;

} // namespace

UpdImportDialog::UpdImportDialog(UpdImportViewModel& import, QWidget* parent)
    : QDialog(parent), m_import(import)
{
    setObjectName(QStringLiteral("updImportDialog"));
    setWindowTitle(QStringLiteral("Импорт УПД"));
    resize(1080, 640);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);

    auto* title = new QLabel(QStringLiteral("Импорт УПД: сопоставление товаров"), this);
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);
    layout->addWidget(title);
    m_invoice = new QLabel(this);
    m_invoice->setObjectName(QStringLiteral("updInvoice"));
    layout->addWidget(m_invoice);
    m_supplier = new QLabel(this);
    m_supplier->setObjectName(QStringLiteral("updSupplier"));
    m_supplier->setWordWrap(true);
    layout->addWidget(m_supplier);
    m_earlier = new QLabel(this);
    m_earlier->setObjectName(QStringLiteral("updEarlier"));
    AppTheme::setTone(m_earlier, AppTheme::warningTone);
    layout->addWidget(m_earlier);
    m_reading = new QLabel(QStringLiteral("Файл читается…"), this);
    m_reading->setObjectName(QStringLiteral("updReading"));
    AppTheme::setTone(m_reading, AppTheme::mutedTone);
    layout->addWidget(m_reading);

    m_model = new UpdImportLinesModel(m_import, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("updLines"));
    m_table->setModel(m_model);
    // The delegate is parented to the table, which then owns it.
    m_table->setItemDelegate(new LineStateDelegate(m_table));
    // One whole row is selected at a time, with no in-place editing: the product is chosen in the
    // combo below the table.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(int(Column::Name), QHeaderView::Stretch);
    header->setSectionResizeMode(int(Column::Product), QHeaderView::Stretch);
    layout->addWidget(m_table, 1);

    m_lineTitle = new QLabel(this);
    m_lineTitle->setObjectName(QStringLiteral("updLineTitle"));
    layout->addWidget(m_lineTitle);
    auto* choiceRow = new QHBoxLayout;
    m_choice = new QComboBox(this);
    m_choice->setObjectName(QStringLiteral("updProductChoice"));
    m_choice->setMinimumWidth(360);
    connect(m_choice, &QComboBox::activated, this, &UpdImportDialog::choiceActivated);
    choiceRow->addWidget(m_choice, 2);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("updProductSearch"));
    m_search->setPlaceholderText(QStringLiteral("Найти другой товар в каталоге (Enter)"));
    connect(m_search, &QLineEdit::returnPressed, this, &UpdImportDialog::search);
    choiceRow->addWidget(m_search, 1);
    m_confirm = textButton(QStringLiteral("Принять все предложенные"), QStringLiteral("updConfirmSuggestions"),
                           this);
    connect(m_confirm, &QPushButton::clicked, this, [this] { m_import.confirmSuggestions(); });
    choiceRow->addWidget(m_confirm);
    layout->addLayout(choiceRow);

    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("updTotals"));
    layout->addWidget(m_totals);
    m_remaining = new QLabel(this);
    m_remaining->setObjectName(QStringLiteral("updRemaining"));
    AppTheme::setTone(m_remaining, AppTheme::warningTone);
    layout->addWidget(m_remaining);
    m_error = errorLabel(QStringLiteral("updError"), this);
    layout->addWidget(m_error);
    layout->addLayout(saveButtons(this, QStringLiteral("updCancel"), QStringLiteral("Сохранить черновик"),
                                  QStringLiteral("updSave"), [this] { save(); }));
    // saveButtons creates the button under this object name; finding it keeps a handle so refresh
    // can enable or disable it.
    m_save = findChild<QPushButton*>(QStringLiteral("updSave"));

    // Only a move to another row resets state, since the search results belong to one line.
    // selectLine sets m_line first, so its own selectRow arrives here as the same row and does
    // nothing.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != m_line) {
                    m_line = current.row();
                    m_found.clear();
                    fillChoices();
                }
            });
    connect(&m_import, &UpdImportViewModel::changed, this, &UpdImportDialog::refresh);
    refresh();
}

void UpdImportDialog::refresh()
{
    const auto state = m_import.state();
    // The table and supplier show once the file is read, both before and after saving; the reading
    // label shows only while reading.
    const bool shown = state == UpdImportViewModel::State::ready || state == UpdImportViewModel::State::saved;
    m_reading->setVisible(state == UpdImportViewModel::State::reading);
    m_invoice->setText(m_import.invoiceText());
    m_supplier->setText(shown ? QStringLiteral("Поставщик: ") + m_import.supplierText() : QString());
    // A non-empty earlierReceipt means this invoice was loaded before and names that document.
    const QString earlier = m_import.plan().earlierReceipt;
    m_earlier->setText(earlier.isEmpty() ? QString()
                                         : QStringLiteral("Этот УПД уже загружен — документ: %1").arg(earlier));
    m_earlier->setVisible(!earlier.isEmpty());
    m_table->setVisible(shown);
    m_totals->setText(m_import.totalsText());
    // The confirm button and the remaining count are live only while some lines still need a
    // choice.
    const int remaining = shown ? m_import.linesNeedingChoice() : 0;
    m_remaining->setText(QStringLiteral("Подтвердите товар магазина для строк: %1").arg(remaining));
    m_remaining->setVisible(remaining > 0);
    m_confirm->setEnabled(remaining > 0);
    m_save->setEnabled(m_import.canSave());
    if (m_import.error().isEmpty()) {
        m_error->hide();
    } else {
        m_error->setText(m_import.error());
        m_error->show();
    }
    if (shown && m_line < 0 && m_import.lineCount() > 0) {
        // The first line still to decide, else the first line.
        int first = 0;
        for (int line = 0; line < m_import.lineCount(); ++line) {
            if (m_import.lineState(line) == LineState::needsChoice) {
                first = line;
                break;
            }
        }
        selectLine(first);
        return;
    }
    // Later refreshes put the selection back on the current line and rebuild its choices, since a
    // choice changes that line's state.
    if (m_line >= 0 && m_line < m_import.lineCount())
        m_table->selectRow(m_line);
    fillChoices();
}

void UpdImportDialog::selectLine(int line)
{
    m_line = line;
    m_found.clear();
    m_table->selectRow(line);
    fillChoices();
}

void UpdImportDialog::fillChoices()
{
    m_choice->clear();
    m_offered.clear();
    // Choices are offered only while the state is ready. After saving, or with no line picked, the
    // combo and search are disabled and the title is cleared.
    const bool valid = m_line >= 0 && m_line < m_import.lineCount() &&
                       m_import.state() == UpdImportViewModel::State::ready;
    m_choice->setEnabled(valid);
    m_search->setEnabled(valid);
    if (!valid) {
        m_lineTitle->clear();
        return;
    }
    const UpdLine& line = m_import.document().lines.at(m_line);
    m_lineTitle->setText(QStringLiteral("Строка %1: %2 — товар магазина:").arg(line.number).arg(line.name));
    const auto state = m_import.lineState(m_line);
    QList<Product> offered;
    // Items are ordered as the chosen product first, then the model's candidates, then the search
    // results, with each product appearing once by id.
    if (const auto chosen = m_import.chosenProduct(m_line))
        offered.append(*chosen);
    for (const QList<Product>& list : {m_import.candidates(m_line), m_found}) {
        for (const Product& product : list) {
            if (std::none_of(offered.cbegin(), offered.cend(),
                             [&](const Product& p) { return p.id() == product.id(); }))
                offered.append(product);
        }
    }
    // The placeholder, whose data is 0, comes first only while the line needs a choice, so no
    // product looks confirmed yet.
    if (state == LineState::needsChoice)
        m_choice->addItem(QStringLiteral("— подтвердите или выберите товар —"), 0);
    for (const Product& product : offered) {
        QString text = product.name();
        if (!product.barcode().isEmpty())
            text += QStringLiteral("  ·  %1").arg(product.barcode());
        m_choice->addItem(text, product.id());
    }
    // m_offered keeps the products behind the items, so choiceActivated can hand over the whole
    // Product found by id.
    m_offered = offered;
    m_choice->addItem(QStringLiteral("Создать новый товар «%1»").arg(line.name), createChoice);
    // A line set to create a product shows the last item; any other line shows index 0, which is
    // either the placeholder or the chosen product.
    if (state == LineState::creates)
        m_choice->setCurrentIndex(m_choice->count() - 1);
    else
        m_choice->setCurrentIndex(0);
}

void UpdImportDialog::choiceActivated(int index)
{
    // Ignored until a line is picked.
    if (m_line < 0)
        return;
    const qint64 id = m_choice->itemData(index).toLongLong();
    if (id == createChoice) {
        m_import.chooseNewProduct(m_line);
        return;
    }
    // An id matching no offered product changes nothing.
    for (const Product& product : m_offered) {
        if (product.id() == id) {
            m_import.chooseProduct(m_line, product);
            return;
        }
    }
}

void UpdImportDialog::search()
{
    if (m_line < 0)
        return;
    try {
        // Results stay until the line changes. A refused search shows its reason in the error line
        // and keeps the earlier results.
        m_found = m_import.searchProducts(m_search->text());
    } catch (const std::exception& error) {
        showRefusal(m_error, error);
        return;
    }
    fillChoices();
    // The popup opens at once so the found products can be picked.
    m_choice->showPopup();
}

void UpdImportDialog::save()
{
    // The dialog closes only when the view model reports the save; otherwise it stays open.
    if (m_import.save())
        accept();
}

void runUpdImport(InventoryViewModel& inventory, QWidget* parent)
{
    const QString path = Dialogs::chooseOpenFile(parent, QStringLiteral("Файл УПД"),
                                                 QStringLiteral("УПД в формате XML (*.xml);;Все файлы (*)"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    // The import is local to this call: it reads the file and works against the inventory's
    // repository until the dialog closes.
    UpdImportViewModel import(inventory.repository());
    import.openFile(path);
    // A file that could not be read stops here with a message, before any dialog is shown.
    if (import.state() == UpdImportViewModel::State::failed) {
        showError(parent, import.error());
        return;
    }
    UpdImportDialog dialog(import, parent);
    if (Dialogs::exec(dialog) != QDialog::Accepted)
        return;
    try {
        // After a save the inventory is reloaded so the new draft receipt appears; a failed reload
        // is reported in place of the success note.
        inventory.load();
    } catch (const std::exception& error) {
        showError(parent, error);
        return;
    }
    showSuccess(parent, QStringLiteral("УПД сохранён черновиком поступления: проверьте и проведите его"));
}

} // namespace vildo
