/*
 * Shows a finished sale as a fixed-width modal dialog: the sold lines in a scroll area, then the
 * discount, total, credit and change rows. The discount, credit and change rows appear only when
 * their amounts are above zero. The details are moved into the dialog once and read from there by
 * both the screen and print(). print() passes them to the view model together with the receipt
 * service, then reports success or failure to the messages widget and leaves the dialog open.
 */
#include "ui/features/pos/receipt_dialog.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "data/services/receipt_service.h"
#include "ui/core/app_theme.h"
#include "ui/core/decorations.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/field_rows.h"
#include "ui/core/icons.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/pos_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace vildo {

// messages is the widget that success and error notices are shown on; receipts may be null, and
// then printing stays disabled.
ReceiptDialog::ReceiptDialog(PosViewModel& pos, SaleDetails details, ReceiptService* receipts,
                             QWidget* messages, QWidget* parent)
    : QDialog(parent), m_pos(pos), m_details(std::move(details)), m_receipts(receipts), m_messages(messages)
{
    setObjectName(QStringLiteral("receiptDialog"));
    setWindowTitle(QStringLiteral("Товарный чек"));
    setModal(true);
    setFixedWidth(430);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* check = new QLabel(this);
    check->setPixmap(materialIcon(QStringLiteral("check_circle"), AppTheme::primary(), 28).pixmap(28, 28));
    titleRow->addWidget(check);
    // The title takes the sale's id from the stored details.
    auto* title = new QLabel(QStringLiteral("Продажа №%1 завершена").arg(m_details.sale.id()), this);
    title->setObjectName(QStringLiteral("receiptTitle"));
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("receiptLines"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* lines = new QWidget(scroll);
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 0, 4, 0);
    linesLayout->setSpacing(8);
    // One row per sold line: the name and quantity × price on the left, and the line's gross
    // amount right-aligned.
    for (const SaleLine& line : m_details.items) {
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new QLabel(line.name(), lines);
        name->setWordWrap(true);
        texts->addWidget(name);
        // The unit is looked up by the line's id in the details' unit table, so the quantity is
        // shown with its unit.
        auto* each = new QLabel(
            quantities::text(line.quantity(), m_details.units.value(line.id())) + QStringLiteral(" × ") +
                moneyText(line.priceMoney()),
            lines);
        AppTheme::setTextStyle(each, AppTheme::TextStyle::Label);
        AppTheme::setTone(each, AppTheme::mutedTone);
        texts->addWidget(each);
        row->addLayout(texts, 1);
        auto* amount = new QLabel(moneyText(line.grossMoney()), lines);
        amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
        row->addWidget(amount);
        linesLayout->addLayout(row);
    }
    linesLayout->addStretch();
    scroll->setWidget(lines);
    scroll->viewport()->setAutoFillBackground(false);
    lines->setAutoFillBackground(false);
    // Short receipts take the room they need; long ones scroll.
    scroll->setMinimumHeight(std::min(int(m_details.items.size()) * 46 + 8, 320));
    // The minimum height is 46 pixels per line plus 8, capped at 320. Three lines ask for 146
    // pixels; seven would need 330 and get 320.
    layout->addWidget(scroll, 1);

    layout->addWidget(makeDivider(Qt::Horizontal, this));
    // The lines show catalogue prices; what was taken off them is shown so the figures add up.
    if (m_details.sale.discountMoney() > Money()) {
        auto* discountRow = new QHBoxLayout;
        QLabel* discount =
            figureRow(discountRow, QStringLiteral("Скидка"), QStringLiteral("receiptDiscount"), this);
        // The discount is shown negated, as an amount taken off.
        discount->setText(moneyText(-m_details.sale.discountMoney()));
        layout->addLayout(discountRow);
    }
    auto* totalRow = new QHBoxLayout;
    auto* totalCaption = new QLabel(QStringLiteral("Итого"), this);
    AppTheme::setTextStyle(totalCaption, AppTheme::TextStyle::Heading);
    totalRow->addWidget(totalCaption, 1);
    auto* total = new QLabel(moneyText(m_details.sale.totalMoney()), this);
    total->setObjectName(QStringLiteral("receiptTotal"));
    AppTheme::setTextStyle(total, AppTheme::TextStyle::Title);
    totalRow->addWidget(total);
    layout->addLayout(totalRow);
    // What the customer took on his account is not paid now.
    if (m_details.sale.creditMoney() > Money()) {
        auto* creditRow = new QHBoxLayout;
        QLabel* credit =
            figureRow(creditRow, QStringLiteral("В долг покупателю"), QStringLiteral("receiptCredit"), this);
        credit->setText(moneyText(m_details.sale.creditMoney()));
        layout->addLayout(creditRow);
    }
    // Change appears only when some is due, for example when more cash was handed over than the
    // total.
    if (m_details.sale.changeDueMoney() > Money()) {
        auto* changeRow = new QHBoxLayout;
        QLabel* change = figureRow(changeRow, QStringLiteral("Сдача"), QStringLiteral("receiptChange"), this);
        change->setText(moneyText(m_details.sale.changeDueMoney()));
        layout->addLayout(changeRow);
    }

    auto* note = hintLabel(
        QStringLiteral("Товарный чек — не является кассовым чеком. Программа не фискализирует продажи."),
        this);
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // The platform's standard Print key drives both the label shown on the button and the dialog's
    // own shortcut.
    const QKeySequence printKey(QKeySequence::Print);
    m_print = textButton(QStringLiteral("Печать товарного чека"), QStringLiteral("receiptPrint"), this,
                         printKey.toString(QKeySequence::NativeText));
    m_print->setIcon(materialIcon(QStringLiteral("print"), AppTheme::primary(), 20));
    // A shortcut of its own rather than the button's, which would click only after a pause.
    auto* shortcut = new QShortcut(printKey, this);
    connect(shortcut, &QShortcut::activated, this, &ReceiptDialog::print);
    // With no receipt service the button stays greyed. The shortcut still calls print(), which
    // then returns at once.
    m_print->setEnabled(m_receipts != nullptr);
    connect(m_print, &QPushButton::clicked, this, &ReceiptDialog::print);
    buttons->addWidget(m_print);
    auto* done = filledButton(QStringLiteral("Готово"), {}, QStringLiteral("receiptDone"), this, enterKey());
    // Done is the default button and holds focus, so Enter closes the dialog with accept.
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done);
    layout->addLayout(buttons);
    done->setFocus();
}

void ReceiptDialog::print()
{
    if (!m_receipts)
        return;
    // Greyed while the job is handed over, which the print dialog's own loop can make take a while.
    m_print->setEnabled(false);
    // The outcome starts as cancelled, so a thrown error or a cancelled print dialog shows no
    // success notice.
    ReceiptPrint outcome = ReceiptPrint::cancelled;
    try {
        outcome = m_pos.printReceipt(*m_receipts, m_details);
    } catch (const std::exception& error) {
        showError(m_messages, error);
    }
    // The button is enabled again after success, cancel or failure alike, so the cashier can try
    // again.
    m_print->setEnabled(true);
    if (outcome == ReceiptPrint::sent)
        showSuccess(m_messages, QStringLiteral("Отправлено на принтер"));
}

} // namespace vildo
