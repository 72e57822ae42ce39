/*
 * Builds the product card for creating or editing a product and turns its fields into a
 * ProductFields request for the inventory view model. The constructor fills every field from the
 * given product, or from a default Product when creating. The purchase price field exists only
 * with cost access, and the opening stock field only when creating. A collapsible extra section
 * holds wholesale and minimum prices, maximum stock, origin, storage place, scale code and the
 * fractional flag. Saving checks only that the name is not blank, then passes the fields to
 * saveProductAs; a thrown refusal is shown in the error line and the card stays open, otherwise
 * the saved product and the print choice are kept and the dialog accepts.
 */
#include "ui/features/products/product_dialog.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/error_line.h"
#include "ui/core/field_rows.h"
#include "ui/core/icons.h"
#include "ui/core/money_field.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>


namespace vildo {

namespace {

// Every text field of the card is made here, so each gets its object name together with its
// starting text.
QLineEdit* textField(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(objectName);
    return field;
}

// Money as the till shows it, without the currency sign.
QString plainMoney(const Money& amount)
{
    // Removes every ruble sign from moneyText's result and then the whitespace left at either end,
    // so the amount can go back into an amount field as plain digits.
    QString text = moneyText(amount);
    text.remove(QStringLiteral("₽"));
    return text.trimmed();
}

} // namespace

ProductDialog::ProductDialog(InventoryViewModel& inventory, const ProductsAccess& access,
                             const std::optional<Product>& product, QWidget* parent)
    : QDialog(parent), m_inventory(inventory), m_access(access), m_product(product)
{
    // Whether a product was passed decides the title, the default unit, whether prices are filled
    // in, the opening stock field and the read-only current stock line.
    const bool editing = product.has_value();
    setObjectName(QStringLiteral("productDialog"));
    const QString title = editing ? QStringLiteral("Изменить товар") : QStringLiteral("Новый товар");
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* heading = new QLabel(title, this);
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    layout->addWidget(heading);

    // When creating, a default Product feeds the fields, so the code below can read from p without
    // checking. Where that default must not show, editing is tested again (unit "шт", empty
    // price).
    const Product p = product.value_or(Product());
    m_name = textField(QStringLiteral("productName"), p.name(), this);
    m_nameError = hintLabel(QStringLiteral("Обязательное поле"), this);
    m_nameError->setObjectName(QStringLiteral("productNameError"));
    AppTheme::setTone(m_nameError, AppTheme::errorTone);
    m_nameError->hide();
    layout->addWidget(labelled(QStringLiteral("Название *"), m_name, m_nameError, this));

    auto* codeRow = new QWidget(this);
    auto* codeLayout = new QHBoxLayout(codeRow);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    m_code = textField(QStringLiteral("productCode"), p.barcode(), codeRow);
    codeLayout->addWidget(m_code, 1);
    auto* generate = new QToolButton(codeRow);
    generate->setObjectName(QStringLiteral("productGenerate"));
    generate->setIcon(materialIcon(QStringLiteral("autorenew"), AppTheme::primary()));
    generate->setToolTip(QStringLiteral("Сгенерировать уникальный код"));
    connect(generate, &QToolButton::clicked, this, &ProductDialog::generateCode);
    codeLayout->addWidget(generate);
    layout->addWidget(labelled(QStringLiteral("Код товара / содержимое QR"), codeRow, nullptr, this));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    // place lays fields out two per row in the order they are added: cell 0 goes to row 0 column
    // 0, cell 1 to row 0 column 1, cell 2 to row 1 column 0. The cost and opening fields are
    // optional, so the fields after them move when those are absent.
    int cell = 0;
    const auto place = [&](const QString& caption, QWidget* field) {
        grid->addWidget(labelled(caption, field, nullptr, this), cell / 2, cell % 2);
        ++cell;
    };
    m_sku = textField(QStringLiteral("productSku"), p.sku(), this);
    place(QStringLiteral("Артикул"), m_sku);
    m_category = textField(QStringLiteral("productCategory"), p.category(), this);
    place(QStringLiteral("Категория"), m_category);
    // A new product starts with the unit "шт"; an edited one keeps its own unit, even an empty
    // one.
    m_unit = textField(QStringLiteral("productUnit"), editing ? p.unit() : QStringLiteral("шт"), this);
    place(QStringLiteral("Единица"), m_unit);
    // The sale price is left empty when creating and filled from the product when editing.
    m_price = amountField(QStringLiteral("productPrice"), this);
    if (editing)
        m_price->setText(plainMoney(p.priceMoney()));
    place(QStringLiteral("Цена продажи, ₽"), m_price);
    // Without cost access m_cost stays null, and save checks it before reading, so the cost in the
    // fields is never set from the card.
    if (m_access.costs) {
        m_cost = amountField(QStringLiteral("productCost"), this);
        if (editing)
            m_cost->setText(plainMoney(p.costMoney()));
        place(QStringLiteral("Закупочная цена, ₽"), m_cost);
    }
    // Opening stock can be entered only for a new product. After that, stock is shown read-only
    // below as changed by documents. m_opening.edit stays null when editing, which save uses to
    // skip the stock.
    if (!editing) {
        m_opening = quantityField(QStringLiteral("productOpening"), 0, QStringLiteral("0"), this);
        place(QStringLiteral("Начальный остаток"), m_opening.edit);
    }
    m_minStock = quantityField(QStringLiteral("productMinStock"), editing ? p.minStock() : 0,
                               editing ? quantities::editable(p.minStock()) : QStringLiteral("0"), this);
    place(QStringLiteral("Минимальный остаток"), m_minStock.edit);
    layout->addLayout(grid);
    if (editing) {
        auto* current = textField(
            QStringLiteral("productCurrentStock"),
            quantities::text(p.stock(), p.unit()) + QStringLiteral(" — меняется документами"), this);
        current->setReadOnly(true);
        layout->addWidget(labelled(QStringLiteral("Текущий остаток"), current, nullptr, this));
    }

    m_toggle = textButton(QString(), QStringLiteral("productMore"), this);
    connect(m_toggle, &QPushButton::clicked, this, [this] { setExtraShown(!m_extraShown); });
    layout->addWidget(m_toggle, 0, Qt::AlignLeft);

    m_extra = new QWidget(this);
    auto* extra = new QGridLayout(m_extra);
    extra->setContentsMargins(0, 0, 0, 0);
    extra->setHorizontalSpacing(12);
    extra->setVerticalSpacing(12);
    m_wholesale = amountField(QStringLiteral("productWholesale"), m_extra);
    m_minPrice = amountField(QStringLiteral("productMinPrice"), m_extra);
    // A maximum of 0 shows as an empty field rather than "0", and so does any maximum when
    // creating.
    m_maxStock =
        quantityField(QStringLiteral("productMaxStock"), p.maxStock(),
                      editing && p.maxStock() > 0 ? quantities::editable(p.maxStock()) : QString(), m_extra);
    m_manufacturer = textField(QStringLiteral("productManufacturer"), p.manufacturer(), m_extra);
    m_country = textField(QStringLiteral("productCountry"), p.country(), m_extra);
    m_storage = textField(QStringLiteral("productStorage"), p.storagePlace(), m_extra);
    // Wholesale and minimum prices of zero stay empty, matching the hint that an empty minimum
    // price means no limit.
    if (editing) {
        if (p.wholesalePriceMoney().minor() != 0)
            m_wholesale->setText(plainMoney(p.wholesalePriceMoney()));
        if (p.minPriceMoney().minor() != 0)
            m_minPrice->setText(plainMoney(p.minPriceMoney()));
    }
    extra->addWidget(labelled(QStringLiteral("Оптовая цена, ₽"), m_wholesale, nullptr, m_extra),
                     0, 0);
    extra->addWidget(labelled(QStringLiteral("Минимальная цена, ₽"), m_minPrice,
                              hintLabel(QStringLiteral("Ниже минимальной цены касса не даст продать даже со "
                                                       "скидкой. Пусто — ограничения нет."),
                                        m_extra),
                              m_extra),
                     0, 1);
    extra->addWidget(labelled(QStringLiteral("Максимальный остаток"), m_maxStock.edit, nullptr, m_extra), 1,
                     0);
    extra->addWidget(labelled(QStringLiteral("Производитель"), m_manufacturer, nullptr, m_extra), 1, 1);
    extra->addWidget(labelled(QStringLiteral("Страна"), m_country, nullptr, m_extra), 2, 0);
    extra->addWidget(labelled(QStringLiteral("Место хранения"), m_storage, nullptr, m_extra), 2, 1);
    m_scaleCode = textField(QStringLiteral("productScaleCode"), p.scaleCode(), m_extra);
    extra->addWidget(labelled(QStringLiteral("Код для весов (PLU)"), m_scaleCode,
                              hintLabel(QStringLiteral("Номер товара в весах, печатающих штрихкод с весом "
                                                       "или суммой."),
                                        m_extra),
                              m_extra),
                     3, 0);
    m_fractional = new QCheckBox(QStringLiteral("Продаётся дробным количеством"), m_extra);
    m_fractional->setObjectName(QStringLiteral("productFractional"));
    m_fractional->setChecked(p.fractional());
    m_fractional->setToolTip(QStringLiteral("Килограммы, литры и метры продаются с граммами и так; "
                                            "отметьте для других единиц, например «бухта»"));
    extra->addWidget(m_fractional, 3, 1, Qt::AlignBottom);
    layout->addWidget(m_extra);
    // The extra section starts open only when editing a product that has at least one of its
    // fields set, so a filled value is never hidden. New products start collapsed. This call also
    // sets the toggle's text, which was created empty.
    setExtraShown(editing && (p.wholesalePriceMoney().minor() != 0 || p.minPriceMoney().minor() != 0 ||
                              p.maxStock() > 0 || !p.manufacturer().isEmpty() || !p.country().isEmpty() ||
                              !p.storagePlace().isEmpty() || !p.scaleCode().isEmpty() || p.fractional()));

    m_error = errorLabel(QStringLiteral("productError"), this);
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = textButton(QStringLiteral("Отмена"), QStringLiteral("productCancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    // The save-and-print button exists only with print access. Both buttons run save and differ
    // only in the flag that callers read back through printAfter.
    if (m_access.print) {
        auto* savePrint =
            textButton(QStringLiteral("Сохранить и печатать"), QStringLiteral("productSavePrint"), this);
        connect(savePrint, &QPushButton::clicked, this, [this] { save(true); });
        buttons->addWidget(savePrint);
    }
    auto* saveButton = filledButton(QStringLiteral("Сохранить"), QStringLiteral("save"),
                                    QStringLiteral("productSave"), this);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(false); });
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);
    m_name->setFocus();
}

void ProductDialog::setCode(const QString& code)
{
    // A scanned code is trimmed before it fills the field, as save would trim it anyway.
    m_code->setText(code.trimmed());
}

void ProductDialog::setExtraShown(bool shown)
{
    m_extraShown = shown;
    m_extra->setVisible(shown);
    m_toggle->setText(shown ? QStringLiteral("Скрыть дополнительно")
                            : QStringLiteral("Дополнительно: цены, производитель, хранение"));
    // The width is fixed, so this only lets the height follow the section being shown or hidden.
    adjustSize();
}

void ProductDialog::generateCode()
{
    // If the view model throws, its message goes to the card's error line and the code field keeps
    // its text.
    try {
        m_code->setText(m_inventory.generateProductCode());
    } catch (const std::exception& error) {
        showRefusal(m_error, error);
    }
}

void ProductDialog::save(bool print)
{
    // A blank or whitespace-only name shows the hint and focuses the field without calling the
    // catalogue. A later attempt with a name hides the hint again.
    const bool blank = m_name->text().trimmed().isEmpty();
    m_nameError->setVisible(blank);
    if (blank) {
        m_name->setFocus();
        return;
    }
    ProductFields fields;
    // The id is set only when editing; a new product leaves it at the default of ProductFields.
    if (m_product)
        fields.id = m_product->id();
    // The name is passed as typed: only the blank check trims it, unlike the other text fields
    // below.
    fields.name = m_name->text();
    fields.barcode = m_code->text().trimmed();
    fields.sku = m_sku->text().trimmed();
    fields.category = m_category->text().trimmed();
    fields.unit = m_unit->text().trimmed();
    fields.price = moneyFrom(m_price->text());
    if (m_cost)
        fields.cost = moneyFrom(m_cost->text());
    // Stock is set only when the opening field exists, that is, only when creating.
    if (m_opening.edit)
        fields.stock = m_opening.value();
    fields.minStock = m_minStock.value();
    fields.maxStock = m_maxStock.value();
    fields.wholesalePrice = moneyFrom(m_wholesale->text());
    fields.minPrice = moneyFrom(m_minPrice->text());
    fields.manufacturer = m_manufacturer->text().trimmed();
    fields.country = m_country->text().trimmed();
    fields.storagePlace = m_storage->text().trimmed();
    fields.scaleCode = m_scaleCode->text().trimmed();
    fields.fractional = m_fractional->isChecked();
    // On a refusal m_saved keeps its previous value and the card stays open with the message, so
    // the user can correct the fields and save again.
    try {
        m_saved = m_inventory.saveProductAs(fields, m_access);
    } catch (const std::exception& error) {
        showRefusal(m_error, error);
        return;
    }
    // The print choice is stored before accept so that it is already set when the caller's exec
    // returns.
    m_printAfter = print;
    accept();
}

} // namespace vildo
