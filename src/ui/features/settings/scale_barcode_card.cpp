/*
 * A card for editing the scale barcode templates. Each template is a Row of widgets, kept in
 * m_rows and laid out in m_rowsLayout. shownTemplates reads the rows back as ScaleTemplate values.
 * tryCode asks the view model to decode the test field against those templates and runs after
 * every change to a row or to the code. save stores the shown templates, then showStored rebuilds
 * the rows from what was saved.
 */
#include "ui/features/settings/scale_barcode_card.h"

#include "ui/core/snack_bar.h"
#include "ui/features/settings/settings_parts.h"
#include "ui/view_models/administration_view_model.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vildo {

using settings::button;
using settings::labelled;
using settings::makeCard;
using settings::muted;

ScaleBarcodeCard::ScaleBarcodeCard(AdministrationViewModel& admin, QWidget* parent)
    : QFrame(parent), m_admin(admin)
{
    QVBoxLayout* body = makeCard(this, QStringLiteral("scaleBarcodesCard"),
                                 QStringLiteral("Весовые штрихкоды"), QStringLiteral("scale"));
    body->addWidget(
        muted(QStringLiteral("Как весы с печатью этикеток раскладывают штрихкод EAN-13: две цифры "
                             "префикса (20–29), код товара для весов, затем вес в граммах или "
                             "сумма в копейках и контрольная цифра.")));
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(8);
    body->addLayout(m_rowsLayout);

    auto* actions = new QHBoxLayout;
    auto* add = button(QStringLiteral("Добавить шаблон"), QStringLiteral("scaleTemplateAdd"), true);
    connect(add, &QPushButton::clicked, this, [this] {
        // A free prefix next to the ones shown, so the new row can be saved as it is.
        ScaleTemplate entry;
        // shop_codes::prefix is given the rows as currently shown, not the saved list, so unsaved
        // rows are taken into account.
        entry.prefix = shop_codes::prefix(shownTemplates());
        addRow(entry);
        // The trial result is refreshed so the code is judged against the new row as well.
        tryCode();
    });
    actions->addWidget(add);
    actions->addStretch(1);
    auto* save = button(QStringLiteral("Сохранить шаблоны"), QStringLiteral("saveScaleTemplates"));
    connect(save, &QPushButton::clicked, this, &ScaleBarcodeCard::save);
    actions->addWidget(save);
    body->addLayout(actions);

    m_try = new QLineEdit;
    m_try->setObjectName(QStringLiteral("scaleTryCode"));
    m_try->setPlaceholderText(QStringLiteral("Отсканируйте или введите штрихкод с весов"));
    connect(m_try, &QLineEdit::textChanged, this, &ScaleBarcodeCard::tryCode);
    body->addWidget(labelled(QStringLiteral("Проверить штрихкод"), m_try));
    m_tryResult = muted(QString());
    m_tryResult->setObjectName(QStringLiteral("scaleTryResult"));
    m_tryResult->setWordWrap(true);
    body->addWidget(m_tryResult);
    // showStored runs last because it calls tryCode, which needs the test field and result label
    // made above.
    showStored();
}

void ScaleBarcodeCard::showStored()
{
    // The old rows are scheduled for deletion and the list is emptied at once, so shownTemplates
    // no longer sees them even before the widgets are gone.
    for (const Row& row : std::as_const(m_rows))
        row.widget->deleteLater();
    m_rows.clear();
    for (const ScaleTemplate& entry : m_admin.scaleBarcodes().templates)
        addRow(entry);
    tryCode();
}

void ScaleBarcodeCard::addRow(const ScaleTemplate& entry)
{
    Row row;
    // Each row widget is a child of the card, so rows still in the list are destroyed with it.
    row.widget = new QWidget(this);
    row.widget->setObjectName(QStringLiteral("scaleTemplateRow"));
    auto* layout = new QHBoxLayout(row.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    row.prefix = new QLineEdit(entry.prefix);
    row.prefix->setObjectName(QStringLiteral("scalePrefix"));
    // At most two characters, matching the two prefix digits the card's note describes.
    row.prefix->setMaxLength(2);
    row.prefix->setMaximumWidth(80);
    layout->addWidget(labelled(QStringLiteral("Префикс"), row.prefix));
    row.codeDigits = new QSpinBox;
    row.codeDigits->setObjectName(QStringLiteral("scaleCodeDigits"));
    // The product code may take from 1 to 9 digits. A stored value outside this is clamped by the
    // spin box.
    row.codeDigits->setRange(1, 9);
    row.codeDigits->setValue(entry.codeDigits);
    layout->addWidget(labelled(QStringLiteral("Цифр кода товара"), row.codeDigits));
    row.content = new QComboBox;
    row.content->setObjectName(QStringLiteral("scaleContent"));
    row.content->addItem(QStringLiteral("вес в граммах"));
    row.content->addItem(QStringLiteral("сумма в копейках"));
    // Index 0 is weight and 1 is price, the same mapping shownTemplates reads back. Any content
    // other than weight shows as price.
    row.content->setCurrentIndex(entry.content == ScaleContent::weightGrams ? 0 : 1);
    layout->addWidget(labelled(QStringLiteral("Остальные цифры"), row.content), 1);
    auto* remove = button(QStringLiteral("Убрать"), QStringLiteral("scaleTemplateRemove"), true);
    // The click handler captures the row's widget rather than its index, because indexes shift as
    // other rows are removed.
    QWidget* widget = row.widget;
    connect(remove, &QPushButton::clicked, this, [this, widget] { removeRow(widget); });
    layout->addWidget(remove, 0, Qt::AlignBottom);
    // Any change to the row's prefix, digits or content re-runs the trial decode.
    connect(row.prefix, &QLineEdit::textChanged, this, &ScaleBarcodeCard::tryCode);
    connect(row.codeDigits, &QSpinBox::valueChanged, this, &ScaleBarcodeCard::tryCode);
    connect(row.content, &QComboBox::currentIndexChanged, this, &ScaleBarcodeCard::tryCode);
    m_rowsLayout->addWidget(row.widget);
    m_rows.append(row);
}

// The row is found by its widget. If it is no longer listed, nothing is removed, but the trial
// still runs.
void ScaleBarcodeCard::removeRow(QWidget* widget)
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].widget == widget) {
            m_rows.removeAt(i);
            // The row is hidden now because deleteLater removes it only when control returns to
            // the event loop.
            widget->hide();
            widget->deleteLater();
            break;
        }
    }
    tryCode();
}

// Rows are read in display order. The prefix is trimmed, but digits and content are taken as
// shown.
QList<ScaleTemplate> ScaleBarcodeCard::shownTemplates() const
{
    QList<ScaleTemplate> templates;
    for (const Row& row : m_rows)
        templates.append(
            {row.prefix->text().trimmed(), row.codeDigits->value(),
             row.content->currentIndex() == 0 ? ScaleContent::weightGrams : ScaleContent::priceKopecks});
    return templates;
}

void ScaleBarcodeCard::tryCode()
{
    // m_try and m_tryResult start as nullptr, so a call made before the constructor creates them
    // does nothing.
    if (m_tryResult && m_try)
        m_tryResult->setText(m_admin.tryScaleBarcode(m_try->text(), shownTemplates()));
}

void ScaleBarcodeCard::save()
{
    try {
        // The rows are rebuilt from the saved list only on success. On an error they stay as
        // typed.
        m_admin.saveScaleBarcodes({.templates = shownTemplates()});
        showStored();
        showSuccess(this, QStringLiteral("Шаблоны весов сохранены"));
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

} // namespace vildo
