/*
 * Builds a stock document of any type through a DocumentEditor taken from the inventory view
 * model. The editor holds the document's state: the lines list is redrawn from it on each changed
 * signal, and takeHeader copies the header widgets into it just before post or saveDraft. The
 * entry row adds one line at a time. A barcode scan anywhere in the window goes to the editor, and
 * an unknown code leads to creating a product. Cost fields and the total appear only when
 * DocumentsAccess allows costs. Errors met while building the dialog are kept in m_startError
 * until the error label exists.
 */
#include "ui/features/documents/document_dialog.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/error_line.h"
#include "ui/core/field_rows.h"
#include "ui/core/icons.h"
#include "ui/core/money_field.h"
#include "ui/core/scan_catcher.h"
#include "ui/features/documents/documents_table_model.h"
#include "ui/features/documents/product_for_code.h"
#include "ui/features/documents/receipt_line_fields.h"

#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vildo {

namespace {

// Receipts and returns to the supplier name the supplier's own document.
bool withInvoice(DocumentType type)
{
    return type == DocumentType::receipt || type == DocumentType::supplierReturn;
}

QString productChoiceText(const Product& product)
{
    return product.name() + QStringLiteral(" · ") + quantities::text(product.stock(), product.unit());
}

} // namespace

// These types carry a supplier and purchase prices on their lines: receipt, return to the
// supplier, and order.
bool DocumentDialog::bought(DocumentType type)
{
    return type == DocumentType::receipt || type == DocumentType::supplierReturn ||
           type == DocumentType::order;
}

DocumentDialog::DocumentDialog(InventoryViewModel& inventory, const DocumentsAccess& access, QWidget* parent,
                               std::optional<qint64> draftId)
    : QDialog(parent), m_inventory(inventory), m_access(access), m_editor(inventory.documentEditor()),
      m_products(inventory.activeProducts())
{
    setObjectName(QStringLiteral("documentDialog"));
    setModal(true);
    setFixedWidth(760);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    // The draft is opened before any widget is built, because the title, note, invoice number and
    // invoice date are read from the editor's draft. If opening fails, the dialog is still built
    // and the error is shown at the end.
    if (draftId) {
        try {
            m_editor->openDraft(*draftId);
        } catch (const std::exception& error) {
            m_startError = QString::fromUtf8(error.what());
        }
    }
    buildHeader(layout);
    buildEntry(layout);

    // The lines entered so far.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("docLines"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(200);
    m_linesBox = new QWidget(scroll);
    m_linesLayout = new QVBoxLayout(m_linesBox);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(6);
    scroll->setWidget(m_linesBox);
    layout->addWidget(scroll, 1);

    m_comment = new QLineEdit(m_editor->draft().note, this);
    m_comment->setObjectName(QStringLiteral("docComment"));
    layout->addWidget(labelled(QStringLiteral("Комментарий / причина"), m_comment, nullptr, this));

    m_error = errorLabel(QStringLiteral("docError"), this);
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    // What the document will be posted with; costs stay hidden from whoever may not see them.
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("docTotal"));
    AppTheme::setTextStyle(m_total, AppTheme::TextStyle::Heading);
    m_total->setVisible(m_access.costs);
    buttons->addWidget(m_total);
    buttons->addStretch();
    auto* cancel = textButton(QStringLiteral("Отмена"), QStringLiteral("docCancel"), this);
    // Enter in a field adds a line; it must never close the dialog through a default button.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_draft = textButton(QStringLiteral("Сохранить черновик"), QStringLiteral("docSaveDraft"), this);
    m_draft->setIcon(materialIcon(QStringLiteral("edit_note"), AppTheme::primary()));
    m_draft->setAutoDefault(false);
    connect(m_draft, &QPushButton::clicked, this, &DocumentDialog::saveDraft);
    buttons->addWidget(m_draft);
    m_post = filledButton(QStringLiteral("Провести документ"), QStringLiteral("check"),
                          QStringLiteral("docPost"), this);
    m_post->setAutoDefault(false);
    connect(m_post, &QPushButton::clicked, this, &DocumentDialog::post);
    buttons->addWidget(m_post);
    layout->addLayout(buttons);

    // The drop-downs as tall as the text fields beside them, so the captions line up.
    const int fieldHeight = m_comment->sizeHint().height();
    for (QWidget* box :
         std::initializer_list<QWidget*>{m_typeBox, m_target, m_product, m_supplier, m_invoiceDate})
        box->setMinimumHeight(fieldHeight);

    // What a draft was saved with.
    const DocumentDraft& draft = m_editor->draft();
    // Restores the saved header. Because of std::max(0, …), a supplier no longer in the list falls
    // back to «—», and a missing target falls back to the first warehouse.
    m_typeBox->setCurrentIndex(m_typeBox->findData(int(draft.type)));
    if (draft.supplierId)
        m_supplier->setCurrentIndex(std::max(0, m_supplier->findData(*draft.supplierId)));
    if (draft.targetWarehouseId)
        m_target->setCurrentIndex(std::max(0, m_target->findData(*draft.targetWarehouseId)));

    // Scans are caught for the whole dialog, whichever field has focus.
    auto* scans = new ScanCatcher(this);
    connect(scans, &ScanCatcher::scanned, this, &DocumentDialog::scanned);
    // Every editor change redraws the lines, so the methods that change lines do not redraw them
    // themselves.
    connect(m_editor.get(), &DocumentEditor::changed, this, &DocumentDialog::refreshLines);

    // Sets the visibility of the type-dependent blocks before the first drawing of the lines.
    refreshType();
    refreshLines();
    // Shown once the error line exists.
    if (!m_startError.isEmpty())
        showError(m_startError);
}

DocumentDialog::~DocumentDialog() = default;

void DocumentDialog::buildHeader(QVBoxLayout* layout)
{
    // The title depends on draftId, which is why openDraft runs before this method.
    const QString title = m_editor->draftId() ? QStringLiteral("Черновик складского документа")
                                              : QStringLiteral("Новый складской документ");
    setWindowTitle(title);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("docHeading"));
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    layout->addWidget(heading);

    m_typeBox = new QComboBox(this);
    m_typeBox->setObjectName(QStringLiteral("docType"));
    for (const DocumentType type : allDocumentTypes()) {
        const DocumentLook look = DocumentLook::of(documentTypeCode(type));
        // Each item's data is the type as an int; the activated handler below casts it back to a
        // DocumentType.
        m_typeBox->addItem(materialIcon(look.icon, look.color, 20), look.title, int(type));
    }
    m_hint = hintLabel(QString(), this);
    m_hint->setObjectName(QStringLiteral("docTypeHint"));
    layout->addWidget(labelled(QStringLiteral("Тип документа"), m_typeBox, m_hint, this));
    // activated fires only on a choice made by the user, so setting the index in code, as the
    // constructor does, does not call setType.
    connect(m_typeBox, &QComboBox::activated, this,
            [this](int index) { setType(DocumentType(m_typeBox->itemData(index).toInt())); });

    m_target = new QComboBox(this);
    m_target->setObjectName(QStringLiteral("docTarget"));
    try {
        // If the warehouse list cannot be read, the error is kept and shown later, and the target
        // box may be left empty.
        for (const Warehouse& warehouse : m_inventory.transferTargets())
            m_target->addItem(warehouse.name(), warehouse.id());
    } catch (const std::exception& error) {
        m_startError = QString::fromUtf8(error.what());
    }
    m_targetBlock = labelled(QStringLiteral("Куда перемещаем"), m_target, nullptr, this);
    layout->addWidget(m_targetBlock);

    // The supplier and his own document: its number and the date the payment term counts from.
    auto* partner = new QHBoxLayout;
    partner->setSpacing(8);
    m_supplier = new QComboBox(this);
    m_supplier->setObjectName(QStringLiteral("docSupplier"));
    // Index 0 carries no data and means "no supplier"; takeHeader sends a supplier only for
    // indexes above 0.
    m_supplier->addItem(QStringLiteral("—"));
    for (const Supplier& supplier : m_inventory.suppliers())
        m_supplier->addItem(supplier.name(), supplier.id());
    m_supplierBlock = labelled(QStringLiteral("Поставщик (необязательно)"), m_supplier, nullptr, this);
    partner->addWidget(m_supplierBlock, 3);
    m_invoiceBlock = new QWidget(this);
    auto* invoice = new QHBoxLayout(m_invoiceBlock);
    invoice->setContentsMargins(0, 0, 0, 0);
    invoice->setSpacing(8);
    m_invoiceNumber = new QLineEdit(m_editor->draft().externalNumber, m_invoiceBlock);
    m_invoiceNumber->setObjectName(QStringLiteral("docInvoiceNumber"));
    m_invoiceNumber->setPlaceholderText(QStringLiteral("например, 1452"));
    invoice->addWidget(
        labelled(QStringLiteral("№ накладной или УПД"), m_invoiceNumber, nullptr, m_invoiceBlock), 3);
    // Without a saved date, the invoice date starts at the editor's today.
    m_invoiceDate = new QDateEdit(m_editor->draft().externalDate.value_or(m_editor->today()), m_invoiceBlock);
    m_invoiceDate->setObjectName(QStringLiteral("docInvoiceDate"));
    m_invoiceDate->setCalendarPopup(true);
    m_invoiceDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    invoice->addWidget(labelled(QStringLiteral("от"), m_invoiceDate, nullptr, m_invoiceBlock), 2);
    partner->addWidget(m_invoiceBlock, 3);
    layout->addLayout(partner);
}

void DocumentDialog::buildEntry(QVBoxLayout* layout)
{
    // The entry row: product, quantity, purchase price, add.
    auto* entry = new QHBoxLayout;
    entry->setSpacing(8);
    m_product = new QComboBox(this);
    m_product->setObjectName(QStringLiteral("docProduct"));
    // An editable combo with NoInsert, so typed text never becomes a new item. The completer below
    // matches any part of the name.
    m_product->setEditable(true);
    m_product->setInsertPolicy(QComboBox::NoInsert);
    m_product->lineEdit()->setPlaceholderText(QStringLiteral("Название или сканируйте штрихкод"));
    for (const Product& product : m_products)
        m_product->addItem(productChoiceText(product), product.id());
    m_product->completer()->setFilterMode(Qt::MatchContains);
    m_product->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // Nothing is preselected; chosenProduct gives no product until one is picked.
    m_product->setCurrentIndex(-1);
    connect(m_product, &QComboBox::activated, this, &DocumentDialog::productChosen);
    entry->addWidget(labelled(QStringLiteral("Товар"), m_product, nullptr, this), 5);

    // The quantity starts at 1, the same value as its text.
    m_quantity = {new QLineEdit(QStringLiteral("1"), this), 1};
    m_quantity.edit->setObjectName(QStringLiteral("docQuantity"));
    auto* quantityBlock = labelled(QStringLiteral("Количество"), m_quantity.edit, nullptr, this);
    // The first QLabel in the block is taken as the quantity caption, which refreshType renames
    // for inventory counts; refreshType checks it for null.
    m_quantityCaption = quantityBlock->findChild<QLabel*>();
    entry->addWidget(quantityBlock, 2);

    m_cost = amountField(QStringLiteral("docCost"), this);
    m_costBlock = labelled(QStringLiteral("Закупка, ₽"), m_cost, nullptr, this);
    entry->addWidget(m_costBlock, 2);

    auto* add = new QToolButton(this);
    add->setObjectName(QStringLiteral("docAdd"));
    add->setToolTip(QStringLiteral("Добавить позицию"));
    add->setIcon(materialIcon(QStringLiteral("add_circle"), AppTheme::primary(), 28));
    add->setIconSize(QSize(28, 28));
    connect(add, &QToolButton::clicked, this, &DocumentDialog::addLine);
    connect(m_quantity.edit, &QLineEdit::returnPressed, this, &DocumentDialog::addLine);
    connect(m_cost, &QLineEdit::returnPressed, this, &DocumentDialog::addLine);
    entry->addWidget(add, 0, Qt::AlignBottom);
    layout->addLayout(entry);

    m_lineFields = new ReceiptLineFields(this);
    layout->addWidget(m_lineFields);

    m_scanHint = hintLabel(QString(), this);
    m_scanHint->setObjectName(QStringLiteral("docScanHint"));
    layout->addWidget(m_scanHint);
}

void DocumentDialog::setType(DocumentType type)
{
    // The combo is set even when the type is unchanged, so that it matches the editor. The early
    // return skips resetting the editor and redrawing.
    m_typeBox->setCurrentIndex(m_typeBox->findData(int(type)));
    if (type == m_editor->type())
        return;
    m_editor->setType(type);
    refreshType();
    refreshLines();
}

void DocumentDialog::refreshType()
{
    const DocumentType type = m_editor->type();
    m_hint->setText(documentTypeHint(type));
    m_targetBlock->setVisible(type == DocumentType::transfer);
    m_invoiceBlock->setVisible(withInvoice(type));
    if (m_quantityCaption)
        m_quantityCaption->setText(type == DocumentType::inventory ? QStringLiteral("Факт. остаток")
                                                                   : QStringLiteral("Количество"));
    // The cost column shows only for types bought from a supplier and only to users allowed to see
    // costs.
    m_costBlock->setVisible(bought(type) && m_access.costs);
    m_lineFields->setVisible(type == DocumentType::receipt);
    m_supplierBlock->setVisible(bought(type));
    m_scanHint->setText(QStringLiteral("Сканер работает в любом поле окна: скан добавляет товар или +1 к его "
                                       "количеству."));
    // Any error left over from the previous type is hidden.
    m_error->hide();
}

std::optional<Product> DocumentDialog::chosenProduct() const
{
    const int index = m_product->currentIndex();
    // If the edit text differs from the selected item's text, as when the user keeps typing after
    // a choice, no product counts as chosen.
    if (index < 0 || m_product->currentText() != m_product->itemText(index))
        return std::nullopt;
    const qint64 id = m_product->itemData(index).toLongLong();
    // The id is looked up in m_products. addProductChoice keeps this list in step with the combo's
    // items.
    for (const Product& product : m_products)
        if (product.id() == id)
            return product;
    return std::nullopt;
}

void DocumentDialog::chooseProduct(qint64 productId)
{
    // For an unknown id, findData gives -1: the combo is cleared, and productChosen then returns
    // at once.
    const int index = m_product->findData(productId);
    m_product->setCurrentIndex(index);
    productChosen(index);
}

void DocumentDialog::productChosen(int)
{
    const std::optional<Product> product = chosenProduct();
    if (!product)
        return;
    // The cost is prefilled with the product's own cost. For an inventory count the quantity is
    // prefilled with the current stock, so the user only corrects it.
    if (m_access.costs)
        m_cost->setText(product->costMoney().format());
    if (m_editor->type() == DocumentType::inventory)
        m_quantity.load(product->stock(), decimalText(product->stock(), 2));
    m_quantity.edit->setFocus();
    m_quantity.edit->selectAll();
}

void DocumentDialog::addProductChoice(const Product& product)
{
    // Both lists grow together; otherwise chosenProduct could not find a product picked from the
    // combo.
    m_products.append(product);
    m_product->addItem(productChoiceText(product), product.id());
}

void DocumentDialog::addLine()
{
    const std::optional<Product> product = chosenProduct();
    if (!product) {
        showError(QStringLiteral("Выберите товар"));
        return;
    }
    const DocumentType type = m_editor->type();
    const double count = m_quantity.value();
    // A negative quantity is always refused. Zero is refused too, except in an inventory count,
    // where 0 records an empty shelf: 0 on a receipt gives «Укажите количество», 0 in an inventory
    // count is accepted.
    if (count < 0 || (count == 0 && type != DocumentType::inventory)) {
        showError(QStringLiteral("Укажите количество"));
        return;
    }
    DocumentLine line{.product = *product, .quantity = count};
    // The typed cost is used only where it is visible. Otherwise the product's cost is used, which
    // is also the fallback handed to moneyFrom.
    line.cost = bought(type) && m_access.costs ? moneyFrom(m_cost->text(), product->costMoney())
                                               : product->costMoney();
    if (type == DocumentType::receipt)
        m_lineFields->applyTo(line);
    // The list is not redrawn here; the redraw comes through the editor's changed signal.
    m_editor->putLine(line);
    // The entry row is reset for the next line, and focus returns to the product.
    m_product->setCurrentIndex(-1);
    m_product->setEditText(QString());
    m_quantity.load(1, QStringLiteral("1"));
    m_cost->clear();
    m_lineFields->clear();
    m_error->hide();
    m_product->setFocus();
}

void DocumentDialog::removeLine(qint64 productId)
{
    // The product id is turned into a line index through lineOf before removal.
    m_editor->removeLine(m_editor->lineOf(productId));
}

void DocumentDialog::editLine(int index)
{
    if (index < 0 || index >= m_editor->lines().size())
        return;
    // A copy of the line. chooseProduct runs productChosen, which prefills the cost and, for
    // inventory counts, the stock; the line's own values are loaded only afterwards, so that they
    // win.
    const DocumentLine line = m_editor->lines()[index];
    chooseProduct(line.product.id());
    m_quantity.load(line.quantity, quantities::text(line.quantity));
    if (m_access.costs)
        m_cost->setText(line.cost.format());
    m_lineFields->load(line);
}

void DocumentDialog::scanned(const QString& code)
{
    m_error->hide();
    DocumentEditor::ScanOutcome outcome;
    try {
        // The editor decides what the scan does to the lines; any failure is shown, and nothing
        // else changes.
        outcome = m_editor->scan(code);
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
        return;
    }
    if (outcome == DocumentEditor::ScanOutcome::unknown) {
        createProductFor(code);
        return;
    }
    // After a known code, the hint shows the product's total quantity in the document, or 1 if
    // lineOf finds no line for it.
    const Product& product = *m_editor->lastScanned();
    const int index = m_editor->lineOf(product.id());
    const double quantity = index >= 0 ? m_editor->lines()[index].quantity : 1;
    m_scanHint->setText(QStringLiteral("Отсканировано: %1 — %2")
                            .arg(product.name(), quantities::text(quantity, product.unit())));
}

void DocumentDialog::createProductFor(const QString& code)
{
    std::optional<Product> created;
    try {
        created = createProductForCode(this, m_inventory, m_access, code);
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
        return;
    }
    // If no product is returned, the scan is dropped without a message.
    if (!created)
        return;
    // The new product is added to the choices as well as to the document, so it can also be picked
    // by name.
    addProductChoice(*created);
    m_editor->addNewProduct(*created);
    m_scanHint->setText(QStringLiteral("Новый товар «%1» добавлен в документ").arg(created->name()));
}

void DocumentDialog::refreshLines()
{
    // All rows, the empty hint and the stretch are removed before the list is rebuilt.
    while (QLayoutItem* item = m_linesLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Later: the row's own delete button may be the one asking.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    const DocumentType type = m_editor->type();
    const QList<DocumentLine>& lines = m_editor->lines();
    if (lines.isEmpty()) {
        auto* empty = hintLabel(QStringLiteral("Добавьте товары в документ"), m_linesBox);
        empty->setObjectName(QStringLiteral("docLinesEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        m_linesLayout->addWidget(empty, 1);
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const DocumentLine& line = lines[i];
        auto* row = new QFrame(m_linesBox);
        row->setObjectName(QStringLiteral("docLine"));
        row->setProperty("card", true);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(12, 6, 6, 6);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new QLabel(line.product.name(), row);
        name->setObjectName(QStringLiteral("docLineName"));
        texts->addWidget(name);
        QString detail;
        // An inventory line shows the stock before and the counted stock that will replace it.
        if (type == DocumentType::inventory) {
            detail = QStringLiteral("Было %1, станет %2")
                         .arg(quantities::text(line.product.stock()), quantities::text(line.quantity));
        } else {
            detail = quantities::text(line.quantity, line.product.unit());
            if (bought(type) && m_access.costs)
                detail += QStringLiteral(" × ") + moneyText(line.cost);
            if (const QString stated = receiptLineDetails(line); !stated.isEmpty())
                detail += QStringLiteral(" · ") + stated;
        }
        auto* detailLabel = hintLabel(detail, row);
        detailLabel->setObjectName(QStringLiteral("docLineDetail"));
        texts->addWidget(detailLabel);
        rowLayout->addLayout(texts, 1);
        // Each row captures its own index. The index stays valid because every change to the lines
        // rebuilds all rows.
        const int index = int(i);
        auto* edit = new QToolButton(row);
        edit->setObjectName(QStringLiteral("docLineEdit"));
        edit->setToolTip(QStringLiteral("Изменить позицию"));
        edit->setIcon(materialIcon(QStringLiteral("edit"), AppTheme::muted(), 20));
        connect(edit, &QToolButton::clicked, this, [this, index] { editLine(index); });
        rowLayout->addWidget(edit);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("docLineRemove"));
        remove->setToolTip(QStringLiteral("Удалить позицию"));
        remove->setIcon(materialIcon(QStringLiteral("delete"), AppTheme::muted(), 20));
        connect(remove, &QToolButton::clicked, this, [this, index] { m_editor->removeLine(index); });
        rowLayout->addWidget(remove);
        m_linesLayout->addWidget(row);
    }
    // The trailing stretch keeps the rows packed at the top of the scroll area.
    m_linesLayout->addStretch();
    m_total->setText(QStringLiteral("Итого: ") + moneyText(total()));
    // With no lines, neither posting nor saving is offered; post and saveDraft check this again
    // themselves.
    m_post->setEnabled(!lines.isEmpty());
    m_draft->setEnabled(!lines.isEmpty());
}

void DocumentDialog::takeHeader()
{
    const DocumentType type = m_editor->type();
    std::optional<qint64> supplier;
    // The supplier is sent only for bought types and only when a real supplier, not «—», is
    // selected; otherwise it is cleared.
    if (bought(type) && m_supplier->currentIndex() > 0)
        supplier = m_supplier->currentData().toLongLong();
    m_editor->setSupplier(supplier);
    std::optional<qint64> target;
    // A target is sent only for transfers; for any other type it is cleared.
    if (type == DocumentType::transfer && m_target->currentIndex() >= 0)
        target = m_target->currentData().toLongLong();
    m_editor->setTarget(target);
    // The date belongs to the supplier's document: without its number the document is dated when posted.
    const QString number = withInvoice(type) ? m_invoiceNumber->text().trimmed() : QString();
    m_editor->setExternalNumber(number);
    m_editor->setExternalDate(number.isEmpty() ? std::nullopt : std::optional<QDate>(m_invoiceDate->date()));
    // The note is taken as typed, not trimmed.
    m_editor->setNote(m_comment->text());
}

void DocumentDialog::post()
{
    if (m_editor->lines().isEmpty())
        return;
    // The header is copied into the editor before posting, so changes made to it since the dialog
    // opened are included.
    takeHeader();
    try {
        m_created = m_editor->post();
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
        return;
    }
    // Only after a successful post: inventory data is reloaded and the dialog closes. On failure
    // it stays open and shows the error.
    m_inventory.load();
    accept();
}

void DocumentDialog::saveDraft()
{
    if (m_editor->lines().isEmpty())
        return;
    takeHeader();
    try {
        // Like post, except that the result is the saved draft, kept in m_savedDraft.
        m_savedDraft = m_editor->saveDraft();
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
        return;
    }
    m_inventory.load();
    accept();
}

void DocumentDialog::showError(const QString& text)
{
    m_error->setText(text);
    m_error->show();
}

} // namespace vildo
