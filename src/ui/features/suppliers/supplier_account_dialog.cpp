/*
 * Shows one supplier's account in a modal dialog: the totals, which side holds the balance, the
 * overdue debt and the newest statement lines, with actions to print the reconciliation act, edit
 * requisites and record a payment. The constructor builds the fixed frame, a scroll area over a
 * row of buttons, and then calls reload. reload reads the supplier, the account and the statement
 * from the view model and rebuilds the scrolled page from scratch. The requisites and payment
 * actions each run their own dialog and, when it is accepted, call reload again, showing any read
 * failure with showError instead of letting it escape.
 */
#include "ui/features/suppliers/supplier_account_dialog.h"

#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/core/decorations.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/dialogs.h"
#include "ui/core/field_rows.h"
#include "ui/core/icons.h"
#include "ui/core/snack_bar.h"
#include "ui/features/partners/statement_line.h"
#include "ui/features/suppliers/supplier_dialog.h"
#include "ui/features/suppliers/supplier_payment_dialog.h"
#include "ui/view_models/suppliers_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace vildo {

namespace {

// Adds a row with the caption at the left and the amount at the right, and returns the amount
// label. The object name lets the amount be found. bold sets both labels to bold body text, which
// is used for the balance row.
QLabel* addFigure(QVBoxLayout* layout, const QString& caption, const Money& amount, const QString& objectName,
                  QWidget* parent, bool bold = false)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(caption, parent);
    auto* value = new QLabel(moneyText(amount), parent);
    value->setObjectName(objectName);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (bold) {
        QFont font = AppTheme::font(AppTheme::TextStyle::Body);
        font.setBold(true);
        label->setFont(font);
        value->setFont(font);
    }
    row->addWidget(label, 1);
    row->addWidget(value);
    layout->addLayout(row);
    return value;
}

} // namespace

SupplierAccountDialog::SupplierAccountDialog(SuppliersViewModel& suppliers, qint64 supplierId,
                                             FormPrintService* forms, QWidget* parent)
    : QDialog(parent), m_suppliers(suppliers), m_supplierId(supplierId), m_forms(forms)
{
    setObjectName(QStringLiteral("supplierAccountDialog"));
    setModal(true);
    setFixedWidth(600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(12);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("accountScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    auto* act = textButton(QStringLiteral("Акт сверки"), QStringLiteral("accountPrintAct"), this);
    act->setIcon(materialIcon(QStringLiteral("print"), AppTheme::primary(), 20));
    // Without a forms service the act button stays disabled; printAct also returns early in that
    // case.
    act->setEnabled(m_forms != nullptr);
    connect(act, &QPushButton::clicked, this, &SupplierAccountDialog::printAct);
    buttons->addWidget(act);
    auto* requisites = textButton(QStringLiteral("Реквизиты"), QStringLiteral("accountRequisites"), this);
    connect(requisites, &QPushButton::clicked, this, &SupplierAccountDialog::openRequisites);
    buttons->addWidget(requisites);
    buttons->addStretch();
    auto* close = textButton(QStringLiteral("Закрыть"), QStringLiteral("accountClose"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    auto* pay = filledButton(QStringLiteral("Оплата"), QStringLiteral("payments"),
                             QStringLiteral("accountPay"), this);
    connect(pay, &QPushButton::clicked, this, &SupplierAccountDialog::openPayment);
    buttons->addWidget(pay);
    layout->addLayout(buttons);

    // This call is not wrapped in try, so a read failure while constructing reaches whoever
    // creates the dialog.
    reload();
}

void SupplierAccountDialog::reload()
{
    // Everything is read first: a failure keeps what the dialog shows and reaches the caller.
    const std::optional<Supplier> supplier = m_suppliers.supplierById(m_supplierId);
    const SupplierAccount account = m_suppliers.accountOf(m_supplierId);
    const SupplierStatement statement = m_suppliers.statement(m_supplierId);
    // An empty result leaves m_supplier as it was; on the first load that is a default Supplier,
    // whose name then titles the dialog.
    if (supplier)
        m_supplier = *supplier;

    // A new page of content each time: nothing of the old one lingers for a moment.
    delete m_scroll->takeWidget();
    // The page is parented to the scroll area only until setWidget at the end takes it over.
    m_content = new QWidget(m_scroll);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(24, 20, 24, 8);
    m_contentLayout->setSpacing(8);
    const QString fullName = m_supplier.requisites().fullName();
    // The title prefers the full legal name from the requisites and falls back to the short name.
    const QString title = fullName.isEmpty() ? m_supplier.name() : fullName;
    setWindowTitle(title);
    auto* heading = new QLabel(title, m_content);
    heading->setObjectName(QStringLiteral("accountTitle"));
    heading->setWordWrap(true);
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    m_contentLayout->addWidget(heading);

    addFigure(m_contentLayout, QStringLiteral("Поступило товара"), account.received,
              QStringLiteral("accountReceived"), m_content);
    // Returned, advances and adjustments show only when non-zero, while received and paid always
    // show. Returned, paid and advances are negated to read as reductions; adjustments keep their
    // own sign.
    if (account.returned != Money::zero())
        addFigure(m_contentLayout, QStringLiteral("Возвращено поставщику"), -account.returned,
                  QStringLiteral("accountReturned"), m_content);
    addFigure(m_contentLayout, QStringLiteral("Оплачено"), -account.paid, QStringLiteral("accountPaid"),
              m_content);
    if (account.advances != Money::zero())
        addFigure(m_contentLayout, QStringLiteral("Авансы"), -account.advances,
                  QStringLiteral("accountAdvances"), m_content);
    if (account.adjustments != Money::zero())
        addFigure(m_contentLayout, QStringLiteral("Корректировки"), account.adjustments,
                  QStringLiteral("accountAdjustments"), m_content);
    m_contentLayout->addWidget(makeDivider(Qt::Horizontal, m_content));
    const Money balance = account.balanceMoney();
    // Only a positive balance is the shop's debt. Zero or a negative balance shows as an advance
    // with the sign flipped, so −1 500 shows as «Аванс у поставщика» 1 500. Both branches use the
    // same object name.
    if (balance > Money::zero())
        addFigure(m_contentLayout, QStringLiteral("Долг магазина"), balance, QStringLiteral("accountBalance"),
                  m_content, true);
    else
        addFigure(m_contentLayout, QStringLiteral("Аванс у поставщика"), -balance,
                  QStringLiteral("accountBalance"), m_content, true);
    // The overdue line appears only for a positive amount, and gains a start date when oldestDue
    // is set.
    if (account.overdue > Money::zero()) {
        QString text = QStringLiteral("Просрочено ") + moneyText(account.overdue);
        if (account.oldestDue)
            text += QStringLiteral(", с ") + account.oldestDue->date().toString(QStringLiteral("dd.MM.yyyy"));
        auto* overdue = new QLabel(text, m_content);
        overdue->setObjectName(QStringLiteral("accountOverdue"));
        AppTheme::setTone(overdue, AppTheme::errorTone);
        m_contentLayout->addWidget(overdue);
    }

    auto* actHeading = new QLabel(QStringLiteral("Акт сверки"), m_content);
    QFont headingFont = AppTheme::font(AppTheme::TextStyle::Body);
    headingFont.setBold(true);
    actHeading->setFont(headingFont);
    m_contentLayout->addSpacing(8);
    m_contentLayout->addWidget(actHeading);
    auto* lines = new QWidget(m_content);
    lines->setObjectName(QStringLiteral("statementLines"));
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    linesLayout->setSpacing(2);
    if (statement.lines.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("Операций за период нет"), lines);
        none->setObjectName(QStringLiteral("statementEmpty"));
        AppTheme::setTone(none, AppTheme::mutedTone);
        linesLayout->addWidget(none);
    }
    // Walks back from the last line and stops after linesShown. With 35 lines, indices 34 down to
    // 15 are shown, in that order.
    for (qsizetype i = statement.lines.size() - 1, shown = 0; i >= 0 && shown < linesShown; --i, ++shown) {
        const SupplierStatementLine& line = statement.lines.at(i);
        linesLayout->addWidget(
            statementLine(line.at, line.title, line.reference,
                          line.debt != Money::zero() ? signedAmount(line.debt) : signedAmount(-line.paid),
                          line.balance, 104, lines));
    }
    m_contentLayout->addWidget(lines);
    auto* note = hintLabel(
        QStringLiteral(
            "Акт сверки составлен по данным программы. Подтвердите суммы с поставщиком и бухгалтером."),
        m_content);
    note->setObjectName(QStringLiteral("accountNote"));
    m_contentLayout->addSpacing(8);
    m_contentLayout->addWidget(note);
    m_contentLayout->addStretch();
    m_scroll->setWidget(m_content);
    // As tall as the content at the dialog's width (wrapped labels), up to what fits a laptop's screen.
    const int needed =
        m_content->hasHeightForWidth() ? m_content->heightForWidth(width()) : m_content->sizeHint().height();
    // Content needing 500 px gives a 564 px dialog; content needing 700 px is capped at 680 and
    // the rest scrolls.
    resize(width(), std::min(needed + 64, 680));
}

void SupplierAccountDialog::printAct()
{
    if (!m_forms)
        return;
    try {
        // A printing failure is shown inside the dialog rather than passed on.
        m_suppliers.printReconciliationAct(*m_forms, m_supplierId);
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void SupplierAccountDialog::openRequisites()
{
    // Passing the stored supplier opens the form in edit mode; only an accepted form triggers a
    // re-read.
    SupplierDialog dialog(m_suppliers, m_supplier, this);
    if (Dialogs::exec(dialog) != QDialog::Accepted)
        return;
    try {
        reload();
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void SupplierAccountDialog::openPayment()
{
    SupplierPaymentDialog dialog(m_suppliers, m_supplier, this);
    if (Dialogs::exec(dialog) != QDialog::Accepted)
        return;
    // Success is reported before the reload, so a failing re-read shows its error after the
    // success message.
    showSuccess(this, QStringLiteral("Операция записана"));
    try {
        reload();
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

} // namespace vildo
