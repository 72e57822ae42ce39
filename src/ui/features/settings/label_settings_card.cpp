/*
 * The settings card for the label template: seven length fields and four show flags, built from
 * two key tables, with a live summary line and a save button. showStored fills the widgets from
 * the stored template, and labelTemplate turns the widgets back into a LabelTemplate. showSummary
 * shows either the dialog's refusal or the sheet size and the labels per sheet after each edit.
 * Saving writes the template and then reloads it, so the fields show the value as stored.
 */
#include "ui/features/settings/label_settings_card.h"

#include "ui/core/snack_bar.h"
#include "ui/features/settings/settings_parts.h"
#include "ui/view_models/administration_view_model.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace vildo {

using settings::button;
using settings::labelled;
using settings::makeCard;
using settings::muted;

namespace {

// The keys address the line edits in m_fields and in showStored, and the captions are what the
// screen shows. The table's order sets each field's place in the grid.
const QList<std::tuple<QString, QString>> labelLengths = {
    {QStringLiteral("width"), QStringLiteral("Ширина, мм")},
    {QStringLiteral("height"), QStringLiteral("Высота, мм")},
    {QStringLiteral("columns"), QStringLiteral("Столбцов")},
    {QStringLiteral("rows"), QStringLiteral("Строк")},
    {QStringLiteral("gapX"), QStringLiteral("Промежуток X, мм")},
    {QStringLiteral("gapY"), QStringLiteral("Промежуток Y, мм")},
    {QStringLiteral("margin"), QStringLiteral("Поля, мм")},
};

// The key also completes the checkbox's object name, e.g. labelsShowName, and addresses it in
// m_flags.
const QList<std::tuple<QString, QString>> labelShows = {
    {QStringLiteral("Name"), QStringLiteral("Название")},
    {QStringLiteral("Price"), QStringLiteral("Цена")},
    {QStringLiteral("Sku"), QStringLiteral("Артикул")},
    {QStringLiteral("Code"), QStringLiteral("Код текстом")},
};

// Six significant digits with 'g': 45 shows as 45, 52.27 as 52.27, and trailing zeros are dropped.
QString lengthText(double value)
{
    return QString::number(value, 'g', 6);
}

QString capitalised(const QString& name)
{
    // Only the first letter changes: "gapX" becomes "GapX", which gives the object name
    // labelsGapX.
    return name.left(1).toUpper() + name.mid(1);
}

} // namespace

LabelSettingsCard::LabelSettingsCard(AdministrationViewModel& admin, QWidget* parent)
    : QFrame(parent), m_admin(admin)
{
    QVBoxLayout* body = makeCard(this, QStringLiteral("labelsCard"), QStringLiteral("QR-этикетки товаров"),
                                 QStringLiteral("qr_code_2"));
    body->addWidget(muted(QStringLiteral("Размер и содержимое этикеток, которые печатаются из списка "
                                         "товаров. Для стикера 45×60 оставьте значения 45 и 60.")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int index = 0;
    for (const auto& [key, caption] : labelLengths) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("labels") + capitalised(key));
        // Any edit, including each setText in showStored, refreshes the summary; the final
        // showSummary call there settles it on the complete values.
        connect(edit, &QLineEdit::textChanged, this, &LabelSettingsCard::showSummary);
        m_fields.insert(key, edit);
        // Four fields per grid row: index 5 lands in row 1, column 1, and the seven fields fill
        // row 0 and three columns of row 1.
        grid->addWidget(labelled(caption, edit), index / 4, index % 4);
        ++index;
    }
    body->addLayout(grid);
    auto* shows = new QHBoxLayout;
    shows->setSpacing(16);
    for (const auto& [key, caption] : labelShows) {
        auto* box = new QCheckBox(caption);
        box->setObjectName(QStringLiteral("labelsShow") + key);
        m_flags.insert(key, box);
        shows->addWidget(box);
    }
    shows->addStretch(1);
    body->addLayout(shows);
    m_summary = muted(QString());
    m_summary->setObjectName(QStringLiteral("labelsSummary"));
    body->addWidget(m_summary);
    auto* save = button(QStringLiteral("Сохранить этикетки"), QStringLiteral("saveLabels"));
    connect(save, &QPushButton::clicked, this, &LabelSettingsCard::save);
    body->addWidget(save, 0, Qt::AlignRight);
    showStored();
}

void LabelSettingsCard::showStored()
{
    const LabelTemplate t = m_admin.labelTemplate();
    const QHash<QString, QString> texts = {
        {QStringLiteral("width"), lengthText(t.width)},
        {QStringLiteral("height"), lengthText(t.height)},
        {QStringLiteral("columns"), QString::number(t.labelColumns)},
        {QStringLiteral("rows"), QString::number(t.labelRows)},
        {QStringLiteral("gapX"), lengthText(t.gapX)},
        {QStringLiteral("gapY"), lengthText(t.gapY)},
        {QStringLiteral("margin"), lengthText(t.margin)},
    };
    // Fields are reached by key, so the hash's iteration order does not matter.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        m_fields.value(it.key())->setText(it.value());
    m_flags.value(QStringLiteral("Name"))->setChecked(t.showName);
    m_flags.value(QStringLiteral("Price"))->setChecked(t.showPrice);
    m_flags.value(QStringLiteral("Sku"))->setChecked(t.showSku);
    m_flags.value(QStringLiteral("Code"))->setChecked(t.showCode);
    showSummary();
}

LabelTemplate LabelSettingsCard::labelTemplate() const
{
    // The fields go over as raw text; the parsing into numbers belongs to
    // LabelTemplate::fromFields.
    const auto text = [this](const char* key) { return m_fields.value(QString::fromLatin1(key))->text(); };
    const auto on = [this](const char* key) { return m_flags.value(QString::fromLatin1(key))->isChecked(); };
    // Start position and copies are the label dialog's own and are not stored.
    return LabelTemplate::fromFields(text("width"), text("height"), text("columns"), text("rows"),
                                     text("gapX"), text("gapY"), text("margin"), QStringLiteral("1"),
                                     QStringLiteral("1"), on("Name"), on("Price"), on("Sku"), on("Code"));
}

void LabelSettingsCard::showSummary()
{
    // While the constructor is still adding fields, textChanged can arrive before every widget
    // exists; the guard waits until both hashes are full.
    if (m_fields.size() < labelLengths.size() || m_flags.size() < labelShows.size())
        return; // still being built
    const LabelTemplate t = labelTemplate();
    // What saving would refuse is said while typing, instead of a sheet that cannot be printed.
    if (const QString refused = t.dialogError(); !refused.isEmpty()) {
        m_summary->setText(refused);
        return;
    }
    // Shown with a decimal comma: 52.5 becomes "52,5".
    const auto shown = [](double mm) { return lengthText(mm).replace(QLatin1Char('.'), QLatin1Char(',')); };
    // The sheet size and the slot count come from the template itself, so the summary follows
    // whatever fromFields made of the text.
    m_summary->setText(QStringLiteral("Лист %1×%2 мм · этикеток на листе: %3")
                           .arg(shown(t.sheetWidthMm()), shown(t.sheetHeightMm()))
                           .arg(t.slotsPerPage()));
}

void LabelSettingsCard::save()
{
    try {
        // The whole template from the fields is saved. On a throw the fields keep the typed text
        // and the error is shown.
        m_admin.saveLabelTemplate(labelTemplate());
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    // As stored: 52.27 shows as 52.3.
    showStored();
    showSuccess(this, QStringLiteral("Настройки этикеток сохранены"));
}

} // namespace vildo
