#include "ui/features/documents/document_dialog.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/error_line.h"
#include "ui/core/field_rows.h"
#include "ui/core/icons.h"
#include "ui/core/money_field.h"
#include "ui/core/snack_bar.h"
#include "ui/features/documents/documents_table_model.h"

#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vildo {

bool DocumentDialog::bought(DocumentType type)
{
    return type == DocumentType::receipt || type == DocumentType::supplierReturn ||
           type == DocumentType::order;
}

DocumentDialog::DocumentDialog(InventoryViewModel& inventory, const DocumentsAccess& access, QWidget* parent)
    : QDialog(parent), m_inventory(inventory), m_access(access), m_products(inventory.activeProducts())
{
    setObjectName(QStringLiteral("documentDialog"));
    const QString title = QStringLiteral("Новый складской документ");
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(680);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* heading = new QLabel(title, this);
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    layout->addWidget(heading);

    m_typeBox = new QComboBox(this);
    m_typeBox->setObjectName(QStringLiteral("docType"));
    for (const DocumentType type : allDocumentTypes()) {
        const DocumentLook look = DocumentLook::of(documentTypeCode(type));
        m_typeBox->addItem(materialIcon(look.icon, look.color, 20), look.title, int(type));
    }
    m_hint = hintLabel(QString(), this);
    m_hint->setObjectName(QStringLiteral("docTypeHint"));
    layout->addWidget(labelled(QStringLiteral("Тип документа"), m_typeBox, m_hint, this));
    connect(m_typeBox, &QComboBox::activated, this,
            [this](int index) { setType(DocumentType(m_typeBox->itemData(index).toInt())); });

    m_target = new QComboBox(this);
    m_target->setObjectName(QStringLiteral("docTarget"));
    try {
        for (const Warehouse& warehouse : m_inventory.transferTargets())
            m_target->addItem(warehouse.name(), warehouse.id());
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
    }
    m_targetBlock = labelled(QStringLiteral("Куда перемещаем"), m_target, nullptr, this);
    layout->addWidget(m_targetBlock);

    // The entry row: product, quantity, purchase price, add.
    auto* entry = new QHBoxLayout;
    entry->setSpacing(8);
    m_product = new QComboBox(this);
    m_product->setObjectName(QStringLiteral("docProduct"));
    m_product->setEditable(true);
    m_product->setInsertPolicy(QComboBox::NoInsert);
    m_product->lineEdit()->setPlaceholderText(QStringLiteral("Начните вводить название"));
    for (const Product& product : m_products)
        m_product->addItem(product.name() + QStringLiteral(" · ") +
                               quantities::text(product.stock(), product.unit()),
                           product.id());
    m_product->completer()->setFilterMode(Qt::MatchContains);
    m_product->completer()->setCompletionMode(QCompleter::PopupCompletion);
    m_product->setCurrentIndex(-1);
    connect(m_product, &QComboBox::activated, this, &DocumentDialog::productChosen);
    entry->addWidget(labelled(QStringLiteral("Товар"), m_product, nullptr, this), 5);

    m_quantity = {new QLineEdit(QStringLiteral("1"), this), 1};
    m_quantity.edit->setObjectName(QStringLiteral("docQuantity"));
    auto* quantityBlock = labelled(QStringLiteral("Количество"), m_quantity.edit, nullptr, this);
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

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    m_supplier = new QComboBox(this);
    m_supplier->setObjectName(QStringLiteral("docSupplier"));
    m_supplier->addItem(QStringLiteral("—"));
    for (const Supplier& supplier : m_inventory.suppliers())
        m_supplier->addItem(supplier.name(), supplier.id());
    m_supplierBlock = labelled(QStringLiteral("Поставщик (необязательно)"), m_supplier, nullptr, this);
    bottom->addWidget(m_supplierBlock, 1);
    m_comment = new QLineEdit(this);
    m_comment->setObjectName(QStringLiteral("docComment"));
    bottom->addWidget(labelled(QStringLiteral("Комментарий / причина"), m_comment, nullptr, this), 1);
    layout->addLayout(bottom);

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
    m_post = filledButton(QStringLiteral("Провести документ"), QStringLiteral("check"),
                          QStringLiteral("docPost"), this);
    m_post->setAutoDefault(false);
    connect(m_post, &QPushButton::clicked, this, &DocumentDialog::post);
    buttons->addWidget(m_post);
    layout->addLayout(buttons);

    // The drop-downs as tall as the text fields beside them, so the captions line up.
    const int fieldHeight = m_comment->sizeHint().height();
    for (QComboBox* box : {m_typeBox, m_target, m_product, m_supplier})
        box->setMinimumHeight(fieldHeight);

    refreshType();
    refreshLines();
}

void DocumentDialog::setType(DocumentType type)
{
    m_typeBox->setCurrentIndex(m_typeBox->findData(int(type)));
    if (type == m_type)
        return;
    m_type = type;
    // Lines of one type mean something else in another (a count is not a receipt).
    m_lines.clear();
    refreshType();
    refreshLines();
}

void DocumentDialog::refreshType()
{
    m_hint->setText(documentTypeHint(m_type));
    m_targetBlock->setVisible(m_type == DocumentType::transfer);
    if (m_quantityCaption)
        m_quantityCaption->setText(m_type == DocumentType::inventory ? QStringLiteral("Факт. остаток")
                                                                     : QStringLiteral("Количество"));
    m_costBlock->setVisible(bought(m_type) && m_access.costs);
    m_supplierBlock->setVisible(bought(m_type));
    m_error->hide();
}

std::optional<Product> DocumentDialog::chosenProduct() const
{
    const int index = m_product->currentIndex();
    if (index < 0 || m_product->currentText() != m_product->itemText(index))
        return std::nullopt;
    const qint64 id = m_product->itemData(index).toLongLong();
    for (const Product& product : m_products)
        if (product.id() == id)
            return product;
    return std::nullopt;
}

void DocumentDialog::chooseProduct(qint64 productId)
{
    const int index = m_product->findData(productId);
    m_product->setCurrentIndex(index);
    productChosen(index);
}

void DocumentDialog::productChosen(int)
{
    const std::optional<Product> product = chosenProduct();
    if (!product)
        return;
    if (m_access.costs)
        m_cost->setText(product->costMoney().format());
    if (m_type == DocumentType::inventory)
        m_quantity.load(product->stock(), decimalText(product->stock(), 2));
    m_quantity.edit->setFocus();
    m_quantity.edit->selectAll();
}

void DocumentDialog::addLine()
{
    const std::optional<Product> product = chosenProduct();
    if (!product) {
        showError(QStringLiteral("Выберите товар"));
        return;
    }
    const double count = m_quantity.value();
    if (count < 0 || (count == 0 && m_type != DocumentType::inventory)) {
        showError(QStringLiteral("Укажите количество"));
        return;
    }
    const Money cost = bought(m_type) && m_access.costs ? moneyFrom(m_cost->text(), product->costMoney())
                                                        : product->costMoney();
    m_lines.removeIf([&](const DocumentLine& line) { return line.product.id() == product->id(); });
    m_lines.append(DocumentLine{*product, count, cost});
    m_product->setCurrentIndex(-1);
    m_product->setEditText(QString());
    m_quantity.load(1, QStringLiteral("1"));
    m_cost->clear();
    m_error->hide();
    refreshLines();
    m_product->setFocus();
}

void DocumentDialog::removeLine(qint64 productId)
{
    m_lines.removeIf([&](const DocumentLine& line) { return line.product.id() == productId; });
    refreshLines();
}

void DocumentDialog::refreshLines()
{
    while (QLayoutItem* item = m_linesLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Later: the row's own delete button may be the one asking.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    if (m_lines.isEmpty()) {
        auto* empty = hintLabel(QStringLiteral("Добавьте товары в документ"), m_linesBox);
        empty->setObjectName(QStringLiteral("docLinesEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        m_linesLayout->addWidget(empty, 1);
    }
    for (const DocumentLine& line : m_lines) {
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
        if (m_type == DocumentType::inventory) {
            detail = QStringLiteral("Было %1, станет %2")
                         .arg(quantities::text(line.product.stock()), quantities::text(line.quantity));
        } else {
            detail = quantities::text(line.quantity, line.product.unit());
            if (bought(m_type) && m_access.costs)
                detail += QStringLiteral(" × ") + moneyText(line.cost);
        }
        auto* detailLabel = hintLabel(detail, row);
        detailLabel->setObjectName(QStringLiteral("docLineDetail"));
        texts->addWidget(detailLabel);
        rowLayout->addLayout(texts, 1);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("docLineRemove"));
        remove->setToolTip(QStringLiteral("Удалить позицию"));
        remove->setIcon(materialIcon(QStringLiteral("delete"), AppTheme::muted(), 20));
        const qint64 id = line.product.id();
        connect(remove, &QToolButton::clicked, this, [this, id] { removeLine(id); });
        rowLayout->addWidget(remove);
        m_linesLayout->addWidget(row);
    }
    m_linesLayout->addStretch();
    m_total->setText(QStringLiteral("Итого: ") + moneyText(total()));
    m_post->setEnabled(!m_lines.isEmpty());
}

Money DocumentDialog::total() const
{
    return documentTotal(m_type, m_lines);
}

void DocumentDialog::post()
{
    if (m_lines.isEmpty())
        return;
    std::optional<qint64> supplier;
    if (bought(m_type) && m_supplier->currentIndex() > 0)
        supplier = m_supplier->currentData().toLongLong();
    std::optional<qint64> target;
    if (m_type == DocumentType::transfer && m_target->currentIndex() >= 0)
        target = m_target->currentData().toLongLong();
    try {
        m_created = m_inventory.createDocument(m_lines, m_comment->text(), supplier, target, m_type);
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
        return;
    }
    accept();
}

void DocumentDialog::showError(const QString& text)
{
    m_error->setText(text);
    m_error->show();
}

} // namespace vildo
