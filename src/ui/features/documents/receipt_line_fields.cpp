/*
 * Builds the row of supplier details under a receipt line and moves them between the widgets and a
 * DocumentLine: load fills the widgets, applyTo reads them back, and clear loads an empty line.
 * The sell-by date is either typed or worked out from a production date and a shelf life; changing
 * either of those two writes the worked-out date into the sell-by field. receiptLineDetails
 * renders the same fields as one line of text.
 */
#include "ui/features/documents/receipt_line_fields.h"

#include "core/formatters.h"
#include "ui/core/field_rows.h"
#include "ui/core/money_field.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

namespace vildo {

namespace {

// A date field's "nothing typed": its lowest date, shown as a dash.
const QDate noDate(2000, 1, 1);

// Every date field starts at noDate, which is also its minimum, so it shows the special text «—»
// until a date is picked; dateOf treats that value as empty.
QDateEdit* dateField(const QString& objectName, QWidget* parent)
{
    auto* field = new QDateEdit(parent);
    field->setObjectName(objectName);
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    field->setMinimumDate(noDate);
    field->setSpecialValueText(QStringLiteral("—"));
    field->setDate(noDate);
    return field;
}

// Empty means noDate itself or an invalid date: a field showing «—» gives none, and a field set to
// the day after noDate gives that day.
std::optional<QDate> dateOf(const QDateEdit* field)
{
    const QDate date = field->date();
    return date.isValid() && date > noDate ? std::optional<QDate>(date) : std::nullopt;
}

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString rateText(const std::optional<int>& rate)
{
    return rate ? QStringLiteral("%1 %").arg(*rate) : QStringLiteral("без НДС");
}

} // namespace

const QList<std::optional<int>>& ReceiptLineFields::vatRates()
{
    static const QList<std::optional<int>> rates{std::nullopt, 22, 20, 10, 7, 5, 0};
    return rates;
}

ReceiptLineFields::ReceiptLineFields(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("docLineFields"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_batch = new QLineEdit(this);
    m_batch->setObjectName(QStringLiteral("docBatch"));
    row->addWidget(labelled(QStringLiteral("Партия"), m_batch, nullptr, this), 2);
    m_expires = dateField(QStringLiteral("docExpires"), this);
    row->addWidget(labelled(QStringLiteral("Годен до"), m_expires, nullptr, this), 2);
    m_produced = dateField(QStringLiteral("docProduced"), this);
    row->addWidget(labelled(QStringLiteral("или изготовлен"), m_produced, nullptr, this), 2);
    m_shelfLife = new QSpinBox(this);
    m_shelfLife->setObjectName(QStringLiteral("docShelfLife"));
    // Zero days is the spin box's minimum and shows as «—», the same dash an empty date shows.
    m_shelfLife->setRange(0, 3650);
    m_shelfLife->setSpecialValueText(QStringLiteral("—"));
    m_shelfLife->setSuffix(QStringLiteral(" дн."));
    row->addWidget(labelled(QStringLiteral("срок годности"), m_shelfLife, nullptr, this), 1);
    m_vatRate = new QComboBox(this);
    m_vatRate->setObjectName(QStringLiteral("docVatRate"));
    // Each item keeps its rate as data, or a null QVariant for «без НДС», and applyTo reads that
    // data back.
    for (const std::optional<int>& rate : vatRates())
        m_vatRate->addItem(rateText(rate), rate ? QVariant(*rate) : QVariant());
    row->addWidget(labelled(QStringLiteral("Ставка НДС"), m_vatRate, nullptr, this), 1);
    m_vat = amountField(QStringLiteral("docVat"), this);
    row->addWidget(labelled(QStringLiteral("НДС, ₽"), m_vat, nullptr, this), 1);

    // The worked-out date shows in the sell-by field as soon as both halves are there.
    connect(m_produced, &QDateEdit::dateChanged, this, &ReceiptLineFields::showWorkedOutExpiry);
    connect(m_shelfLife, &QSpinBox::valueChanged, this, &ReceiptLineFields::showWorkedOutExpiry);
    const int height = m_batch->sizeHint().height();
    for (QWidget* field : std::initializer_list<QWidget*>{m_expires, m_produced, m_shelfLife, m_vatRate})
        field->setMinimumHeight(height);
}

void ReceiptLineFields::showWorkedOutExpiry()
{
    // Writes only when a date comes out, so with no production date the sell-by field keeps what
    // it has.
    const std::optional<QDate> produced = dateOf(m_produced);
    if (const std::optional<QDate> worked =
            produced ? expiryFromProduction(*produced, m_shelfLife->value()) : std::nullopt)
        m_expires->setDate(*worked);
}

std::optional<QDate> ReceiptLineFields::expiry() const
{
    // dateOf treats «—» as empty, so only a picked date counts as typed. Without one, the result
    // is the production date plus the shelf life, or none when there is no production date.
    if (const std::optional<QDate> typed = dateOf(m_expires))
        return typed;
    const std::optional<QDate> produced = dateOf(m_produced);
    return produced ? expiryFromProduction(*produced, m_shelfLife->value()) : std::nullopt;
}

void ReceiptLineFields::load(const DocumentLine& line)
{
    m_batch->setText(line.batchNumber);
    // The production date and shelf life are reset before the sell-by date is set. Their change
    // handlers then find no production date and write nothing, so leftovers from the previous line
    // cannot overwrite the loaded expiry.
    m_produced->setDate(noDate);
    m_shelfLife->setValue(0);
    m_expires->setDate(line.expiresOn.value_or(noDate));
    // findData gives -1 for a rate not in the list; std::max turns that into index 0, «без НДС».
    m_vatRate->setCurrentIndex(
        std::max(0, m_vatRate->findData(line.vatPercent ? QVariant(*line.vatPercent) : QVariant())));
    m_vat->setText((line.vat == Money()) ? QString() : line.vat.format());
}

void ReceiptLineFields::applyTo(DocumentLine& line) const
{
    line.batchNumber = m_batch->text().trimmed();
    line.expiresOn = expiry();
    const QVariant rate = m_vatRate->currentData();
    // The «без НДС» item holds a null QVariant, which becomes no rate.
    line.vatPercent = rate.isValid() && !rate.isNull() ? std::optional<int>(rate.toInt()) : std::nullopt;
    line.vat = moneyFrom(m_vat->text());
}

void ReceiptLineFields::clear()
{
    load(DocumentLine{});
}

QString receiptLineDetails(const DocumentLine& line)
{
    QStringList parts;
    // Only stated parts go in, joined by « · ». A line with only rate 10 and a zero amount gives
    // «НДС 10 %», and a bare line gives an empty string.
    if (!line.batchNumber.isEmpty())
        parts << QStringLiteral("партия ") + line.batchNumber;
    if (line.expiresOn)
        parts << QStringLiteral("годен до ") + dayText(*line.expiresOn);
    if (line.vatPercent || !(line.vat == Money())) {
        QString vat = QStringLiteral("НДС ") + rateText(line.vatPercent);
        if (!(line.vat == Money()))
            vat += QLatin1Char(' ') + moneyText(line.vat);
        parts << vat;
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace vildo
