/*
 * Records one settlement with a supplier. The user picks its kind, types an amount, chooses bank,
 * cash or card, adds a note and can move the date back. The method and date live in m_method and
 * m_paidAt rather than in the widgets. setMethod keeps the three segment buttons and both hints in
 * step, and setPaidDate accepts only valid dates. record passes everything to the view model's pay
 * and closes the dialog only when pay returns; a refusal goes to the error line and the dialog
 * stays open.
 */
#include "ui/features/suppliers/supplier_payment_dialog.h"

#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/core/choice_segments.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/dialogs.h"
#include "ui/core/error_line.h"
#include "ui/core/field_rows.h"
#include "ui/view_models/suppliers_view_model.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace vildo {

namespace {
// The earliest day the calendar offers; the latest is the view model's today.
const QDate firstPickableDay(2020, 1, 1);
}

SupplierPaymentDialog::SupplierPaymentDialog(SuppliersViewModel& suppliers, const Supplier& supplier,
                                             QWidget* parent)
    : QDialog(parent), m_suppliers(suppliers), m_supplier(supplier), m_paidAt(suppliers.now())
{
    setObjectName(QStringLiteral("supplierPaymentDialog"));
    const QString title = QStringLiteral("Расчёты · ") + supplier.name();
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* heading = new QLabel(title, this);
    heading->setWordWrap(true);
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    layout->addWidget(heading);

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("paymentKind"));
    // Each item carries its kind's integer as data, which kind() reads back, so the display order
    // does not decide what gets recorded.
    for (const SupplierPaymentKind kind : {SupplierPaymentKind::payment, SupplierPaymentKind::advance,
                                           SupplierPaymentKind::refund, SupplierPaymentKind::adjustment})
        m_kind->addItem(supplierPaymentKindTitle(kind), int(kind));
    // The note hint depends on the kind, so changing it re-evaluates the hints.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &SupplierPaymentDialog::refreshHints);
    layout->addWidget(labelled(QStringLiteral("Операция"), m_kind, nullptr, this));

    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("paymentAmount"));
    // A minus only makes sense for an adjustment; the repository refuses it for the other kinds.
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9 \\x{00A0}]{0,12}([.,][0-9]{0,2})?$"));
    m_amount->setValidator(new QRegularExpressionValidator(pattern, m_amount));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(labelled(QStringLiteral("Сумма, ₽"), m_amount, nullptr, this));

    m_bank = segment(QStringLiteral("Со счёта"), QStringLiteral("methodBank"), this);
    m_cash = segment(QStringLiteral("Наличными"), QStringLiteral("methodCash"), this);
    m_card = segment(QStringLiteral("Картой"), QStringLiteral("methodCard"), this);
    connect(m_bank, &QToolButton::clicked, this, [this] { setMethod(PaymentMethod::bank); });
    connect(m_cash, &QToolButton::clicked, this, [this] { setMethod(PaymentMethod::cash); });
    connect(m_card, &QToolButton::clicked, this, [this] { setMethod(PaymentMethod::card); });
    m_cashHint = hintLabel(QStringLiteral("Сумма спишется из кассы магазина"), this);
    m_cashHint->setObjectName(QStringLiteral("paymentCashHint"));
    layout->addWidget(segmentRow({m_bank, m_cash, m_card}, this));
    layout->addWidget(m_cashHint);

    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("paymentNote"));
    m_noteHint = hintLabel(QStringLiteral("Для корректировки обоснование обязательно"), this);
    m_noteHint->setObjectName(QStringLiteral("paymentNoteHint"));
    layout->addWidget(labelled(QStringLiteral("Комментарий"), m_note, m_noteHint, this));

    auto* dateRow = new QHBoxLayout;
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("paymentDate"));
    dateRow->addWidget(m_date, 1);
    auto* change = textButton(QStringLiteral("Изменить"), QStringLiteral("paymentDateChange"), this);
    connect(change, &QPushButton::clicked, this, &SupplierPaymentDialog::pickDate);
    dateRow->addWidget(change);
    layout->addLayout(dateRow);

    m_error = errorLabel(QStringLiteral("paymentError"), this);
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = textButton(QStringLiteral("Отмена"), QStringLiteral("paymentCancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* save = filledButton(QStringLiteral("Записать"), QString(), QStringLiteral("paymentSave"), this);
    connect(save, &QPushButton::clicked, this, &SupplierPaymentDialog::record);
    buttons->addWidget(save);
    layout->addLayout(buttons);

    // Bank is the starting method; the call also sets the first visibility of both hints.
    setMethod(PaymentMethod::bank);
    m_date->setText(QStringLiteral("Дата: ") + m_paidAt.date().toString(QStringLiteral("dd.MM.yyyy")));
    m_amount->setFocus();
}

SupplierPaymentKind SupplierPaymentDialog::kind() const
{
    // Turns the current item's stored integer back into the kind.
    return static_cast<SupplierPaymentKind>(m_kind->currentData().toInt());
}

void SupplierPaymentDialog::setMethod(PaymentMethod method)
{
    m_method = method;
    m_bank->setChecked(method == PaymentMethod::bank);
    m_cash->setChecked(method == PaymentMethod::cash);
    m_card->setChecked(method == PaymentMethod::card);
    refreshHints();
}

void SupplierPaymentDialog::refreshHints()
{
    m_cashHint->setVisible(m_method == PaymentMethod::cash);
    m_noteHint->setVisible(kind() == SupplierPaymentKind::adjustment);
    // The width is fixed at 440, so showing or hiding a hint only changes the height here.
    adjustSize();
}

void SupplierPaymentDialog::setPaidDate(const QDate& date)
{
    if (!date.isValid())
        return;
    // A picked date replaces the starting time of day with midnight.
    m_paidAt = QDateTime(date, QTime(0, 0));
    m_date->setText(QStringLiteral("Дата: ") + date.toString(QStringLiteral("dd.MM.yyyy")));
}

void SupplierPaymentDialog::pickDate()
{
    QDialog picker(this);
    picker.setObjectName(QStringLiteral("paymentDatePicker"));
    picker.setWindowTitle(QStringLiteral("Дата"));
    auto* layout = new QVBoxLayout(&picker);
    auto* calendar = new QCalendarWidget(&picker);
    calendar->setObjectName(QStringLiteral("paymentCalendar"));
    calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    // The range ends at today, so no future date can be chosen.
    calendar->setDateRange(firstPickableDay, m_suppliers.today());
    calendar->setSelectedDate(m_paidAt.date());
    layout->addWidget(calendar);
    // Activating a date in the calendar accepts the picker the same way as the button does.
    connect(calendar, &QCalendarWidget::activated, &picker, &QDialog::accept);
    auto* ok = filledButton(QStringLiteral("Выбрать"), QString(), QStringLiteral("paymentDateOk"), &picker);
    connect(ok, &QPushButton::clicked, &picker, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // A cancelled picker leaves the previous date in place.
    if (Dialogs::exec(picker) == QDialog::Accepted)
        setPaidDate(calendar->selectedDate());
}

void SupplierPaymentDialog::record()
{
    try {
        // Every check beyond the field's pattern is left to pay, and any std::exception it throws
        // becomes the text of the error line.
        m_suppliers.pay(moneyFrom(m_amount->text()), kind(), m_method, m_note->text(), m_paidAt,
                        m_supplier.id());
    } catch (const std::exception& error) {
        showRefusal(m_error, error);
        return;
    }
    // The dialog is accepted only after pay has returned.
    accept();
}

} // namespace vildo
