/*
 * A modal return dialog. On the left, a search field and the current shift's sales; on the right,
 * a stack with three pages: a hint, the chosen sale's lines, or the finished return.
 * ReturnViewModel holds every piece of state. Its changed signal drives render, which picks the
 * page and calls renderLines and renderPlan. Typed quantities go through quantityTyped. Quantities
 * the view model refuses are kept in m_badLines, and while any remain, confirming is blocked. An
 * optional sale id opens that sale as soon as the dialog is built.
 */
#include "ui/features/pos/return_dialog.h"

#include "core/errors.h"
#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/error_line.h"
#include "ui/core/field_rows.h"
#include "ui/core/icons.h"
#include "ui/core/key_button.h"
#include "ui/core/snack_bar.h"
#include "ui/features/pos/return_lines.h"
#include "ui/view_models/return_view_model.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vildo {

namespace {

// The order must match the order in which the pages are added to m_pages: hint, sale lines,
// finished return.
enum ReturnPage
{
    findPage,
    linesPage,
    donePage,
};

// Describes how a sale was paid. With credit, every non-zero part is listed with its amount, for
// example "наличными 500, в долг 200". Without credit, amounts appear only when cash and card both
// took part. Otherwise only the method is named, and a sale with no card payment reads as cash.
QString returnPaymentText(const Sale& sale)
{
    if (sale.creditMoney() > Money::zero()) {
        QStringList parts;
        if (sale.cashMoney() > Money::zero())
            parts << QStringLiteral("наличными %1").arg(moneyText(sale.cashMoney()));
        if (sale.cashlessMoney() > Money::zero())
            parts << QStringLiteral("картой %1").arg(moneyText(sale.cashlessMoney()));
        parts << QStringLiteral("в долг %1").arg(moneyText(sale.creditMoney()));
        return parts.join(QStringLiteral(", "));
    }
    if (sale.cashMoney() > Money::zero() && sale.cashlessMoney() > Money::zero())
        return QStringLiteral("наличными %1, картой %2")
            .arg(moneyText(sale.cashMoney()), moneyText(sale.cashlessMoney()));
    return sale.cashlessMoney() > Money::zero() ? QStringLiteral("картой") : QStringLiteral("наличными");
}

QLabel* returnNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    AppTheme::setTextStyle(label, AppTheme::TextStyle::Label);
    AppTheme::setTone(label, AppTheme::mutedTone);
    return label;
}

} // namespace

ReturnDialog::ReturnDialog(ReturnViewModel& returns, ReceiptService* receipts, std::optional<qint64> saleId,
                           QWidget* parent)
    : QDialog(parent), m_returns(returns), m_receipts(receipts)
{
    setObjectName(QStringLiteral("returnDialog"));
    setWindowTitle(QStringLiteral("Возврат"));
    setModal(true);
    resize(920, 580);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Возврат"), this);
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);
    outer->addWidget(title);

    auto* body = new QHBoxLayout;
    body->setSpacing(20);
    outer->addLayout(body, 1);

    // Left: how the sale is found.
    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("returnSearch"));
    m_search->setPlaceholderText(QStringLiteral("Номер чека или код с чека"));
    m_search->setToolTip(QStringLiteral("Введите номер и нажмите Enter или отсканируйте штрихкод на чеке"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(40);
    m_search->addAction(materialIcon(QStringLiteral("qr_code_scanner"), AppTheme::muted(), 20),
                        QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::returnPressed, this, &ReturnDialog::findTyped);
    left->addWidget(m_search);
    left->addWidget(fieldCaption(QStringLiteral("Продажи этой смены"), this));
    m_shiftSales = new QListWidget(this);
    m_shiftSales->setObjectName(QStringLiteral("returnShiftSales"));
    m_shiftSales->setMinimumWidth(280);
    m_shiftSales->setSpacing(3);
    // Opening a sale clears the error line first. A failure to open is shown on that line instead
    // of being thrown.
    const auto pick = [this](QListWidgetItem* item) {
        m_error->hide();
        try {
            m_returns.open(item->data(Qt::UserRole).toLongLong());
        } catch (const std::exception& error) {
            showFailure(QString::fromUtf8(error.what()));
        }
    };
    // Both signals lead to the same lambda, so a click and a keyboard activation of an item both
    // open its sale.
    connect(m_shiftSales, &QListWidget::itemActivated, this, pick);
    connect(m_shiftSales, &QListWidget::itemClicked, this, pick);
    left->addWidget(m_shiftSales, 1);
    m_noShiftSales = returnNote(QStringLiteral("В открытой смене продаж нет. Найдите чек по номеру."), this);
    m_noShiftSales->setWordWrap(true);
    left->addWidget(m_noShiftSales);
    body->addLayout(left, 0);

    // Right: nothing yet, the sale's lines, or the finished return.
    m_pages = new QStackedWidget(this);
    auto* hint =
        returnNote(QStringLiteral("Отсканируйте штрихкод внизу товарного чека, введите его номер или "
                                  "выберите продажу слева."),
                   m_pages);
    hint->setObjectName(QStringLiteral("returnHint"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(hint);

    auto* sale = new QWidget(m_pages);
    auto* saleLayout = new QVBoxLayout(sale);
    saleLayout->setContentsMargins(0, 0, 0, 0);
    saleLayout->setSpacing(8);
    m_saleTitle = new QLabel(sale);
    m_saleTitle->setObjectName(QStringLiteral("returnSaleTitle"));
    AppTheme::setTextStyle(m_saleTitle, AppTheme::TextStyle::Title);
    saleLayout->addWidget(m_saleTitle);
    m_saleSubtitle = returnNote({}, sale);
    m_saleSubtitle->setObjectName(QStringLiteral("returnSaleSubtitle"));
    saleLayout->addWidget(m_saleSubtitle);
    auto* scroll = new QScrollArea(sale);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_lines = new ReturnLines(scroll);
    connect(m_lines, &ReturnLines::quantityTyped, this, &ReturnDialog::quantityTyped);
    scroll->setWidget(m_lines);
    saleLayout->addWidget(scroll, 1);
    m_reason = new QComboBox(sale);
    m_reason->setObjectName(QStringLiteral("returnReason"));
    m_reason->setEditable(true);
    m_reason->addItems({QStringLiteral("Не подошёл"), QStringLiteral("Брак"),
                        QStringLiteral("Покупатель передумал"), QStringLiteral("Ошибка кассира")});
    // No reason is preselected. The combo is editable, so a reason of the cashier's own can be
    // typed in as well.
    m_reason->setCurrentIndex(-1);
    m_reason->lineEdit()->setPlaceholderText(QStringLiteral("Выберите или впишите причину"));
    // Each keystroke or choice in the reason goes straight to the view model.
    connect(m_reason, &QComboBox::editTextChanged, &m_returns, &ReturnViewModel::setReason);
    saleLayout->addWidget(labelled(QStringLiteral("Причина возврата"), m_reason, nullptr, sale));
    auto* totals = new QHBoxLayout;
    m_total = new QLabel(sale);
    m_total->setObjectName(QStringLiteral("returnTotal"));
    AppTheme::setTextStyle(m_total, AppTheme::TextStyle::Title);
    totals->addWidget(m_total);
    totals->addStretch();
    m_split = new QLabel(sale);
    m_split->setObjectName(QStringLiteral("returnSplit"));
    m_split->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totals->addWidget(m_split);
    saleLayout->addLayout(totals);
    m_pages->addWidget(sale);

    auto* done = new QWidget(m_pages);
    auto* doneLayout = new QVBoxLayout(done);
    doneLayout->addStretch();
    auto* check = new QLabel(done);
    check->setPixmap(materialIcon(QStringLiteral("check_circle"), AppTheme::primary()).pixmap(48, 48));
    check->setAlignment(Qt::AlignCenter);
    doneLayout->addWidget(check);
    m_doneText = new QLabel(done);
    m_doneText->setObjectName(QStringLiteral("returnDoneText"));
    m_doneText->setAlignment(Qt::AlignCenter);
    m_doneText->setWordWrap(true);
    doneLayout->addWidget(m_doneText);
    doneLayout->addStretch();
    m_pages->addWidget(done);
    body->addWidget(m_pages, 1);

    m_error = errorLabel(QStringLiteral("returnError"), this);
    outer->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    m_all = textButton(QStringLiteral("Вернуть всё"), QStringLiteral("returnAll"), this);
    m_all->setToolTip(QStringLiteral("Отметить всё, что ещё можно вернуть"));
    // Choosing everything replaces the typed quantities, so any error lines stored for earlier
    // wrong input are dropped first.
    connect(m_all, &QPushButton::clicked, this, [this] {
        m_error->hide();
        m_badLines.clear();
        m_returns.chooseAll();
    });
    buttons->addWidget(m_all);
    buttons->addStretch();
    m_close = textButton(QStringLiteral("Закрыть"), QStringLiteral("returnClose"), this);
    m_close->setToolTip(QStringLiteral("Esc"));
    // The dialog accepts when a return was made and rejects otherwise, so the caller can tell from
    // the result whether a return was made.
    connect(m_close, &QPushButton::clicked, this, [this] { m_returns.done() ? accept() : reject(); });
    buttons->addWidget(m_close);
    m_print = textButton(QStringLiteral("Печать возврата"), QStringLiteral("returnPrint"), this);
    connect(m_print, &QPushButton::clicked, this, &ReturnDialog::printReturn);
    buttons->addWidget(m_print);
    m_confirm = filledButton(QStringLiteral("Оформить возврат"), QStringLiteral("undo"),
                             QStringLiteral("returnConfirm"), this);
    connect(m_confirm, &QPushButton::clicked, this, &ReturnDialog::confirm);
    buttons->addWidget(m_confirm);
    // Enter belongs to the search field: a scan ends with it and must never press a button.
    for (QPushButton* button : {static_cast<QPushButton*>(m_all), static_cast<QPushButton*>(m_close),
                                static_cast<QPushButton*>(m_print), static_cast<QPushButton*>(m_confirm)}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    outer->addLayout(buttons);

    // Connected before start() and open(), so the changes they cause are drawn; render() below
    // then draws the state once more in any case.
    connect(&m_returns, &ReturnViewModel::changed, this, &ReturnDialog::render);
    // A failure to start or to open the given sale leaves the dialog open with the message on its
    // error line.
    try {
        m_returns.start();
        if (saleId)
            m_returns.open(*saleId);
    } catch (const std::exception& error) {
        showFailure(QString::fromUtf8(error.what()));
    }
    render();
    m_search->setFocus();
}

QPushButton* ReturnDialog::confirmButton() const
{
    return m_confirm;
}

QLineEdit* ReturnDialog::quantityField(qint64 lineId) const
{
    return m_lines->quantityField(lineId);
}

void ReturnDialog::showFailure(const QString& text)
{
    m_error->setText(text);
    m_error->show();
}

// Enter in the search field, whether typed or ending a scan, looks up the sale through the view
// model.
void ReturnDialog::findTyped()
{
    m_error->hide();
    try {
        m_returns.find(m_search->text());
    } catch (const std::exception& error) {
        showFailure(QString::fromUtf8(error.what()));
    }
    // The next scan replaces what is there.
    m_search->selectAll();
}

// Redraws the whole dialog from the view model: the shift's sales list, the current page, the
// lines, the plan and which buttons are shown.
void ReturnDialog::render()
{
    QStringList texts;
    for (const Sale& sale : m_returns.shiftSales()) {
        QString text =
            QStringLiteral("Чек №%1 · %2 · %3")
                .arg(sale.id())
                .arg(sale.createdAt().toString(QStringLiteral("HH:mm")), moneyText(sale.totalMoney()));
        if (sale.returnedAt())
            text += QStringLiteral(" · возвращён");
        texts.append(text);
    }
    // Rebuilt only when it changed: a click on an item opens its sale while the item is still in use.
    if (texts != m_shownSales) {
        m_shownSales = texts;
        m_shiftSales->clear();
        // Items follow the order of shiftSales(), so index i of the texts and of the sales refer
        // to the same sale. Each item keeps its sale id in UserRole for the pick lambda.
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const Sale& sale = m_returns.shiftSales()[i];
            auto* item = new QListWidgetItem(texts[i], m_shiftSales);
            item->setData(Qt::UserRole, sale.id());
            if (sale.returnedAt())
                item->setForeground(AppTheme::muted());
        }
    }
    m_noShiftSales->setVisible(m_returns.shiftSales().isEmpty());

    // A finished return wins over an open sale, and an open sale wins over the hint page.
    const bool finished = m_returns.done().has_value();
    const bool open = m_returns.sale().has_value();
    m_pages->setCurrentIndex(finished ? donePage : open ? linesPage : findPage);
    if (finished) {
        const SaleReturnDetails& done = *m_returns.done();
        // The text is rich text because of the bold tags, so the return number is HTML-escaped
        // before it goes in.
        QString text = QStringLiteral("<b>Возврат %1 оформлен</b>").arg(done.number.toHtmlEscaped());
        if (done.cash > Money::zero())
            text += QStringLiteral("<br><br>Выдайте покупателю из кассы <b>%1</b>").arg(moneyText(done.cash));
        if (done.cashless > Money::zero())
            text +=
                QStringLiteral("<br>На карту покупателя вернётся <b>%1</b>").arg(moneyText(done.cashless));
        if (done.debt > Money::zero())
            text += QStringLiteral("<br>Долг покупателя уменьшен на <b>%1</b>").arg(moneyText(done.debt));
        m_doneText->setText(text);
        // Forgetting the shown sale means that opening any sale later, even the same one, rebuilds
        // its lines in renderLines.
        m_linesOfSale = 0;
    }
    if (open)
        renderLines();
    renderPlan();
    // "Return all" appears only with a sale open; confirm disappears once the return is done;
    // print appears only after the return and only with a receipt service.
    m_all->setVisible(open);
    m_confirm->setVisible(!finished);
    m_print->setVisible(finished && m_receipts);
    m_close->setText(finished ? QStringLiteral("Готово") : QStringLiteral("Отмена"));
}

// Loads the open sale's lines and shows the quantities the view model holds. Lines flagged as bad
// are marked as such.
void ReturnDialog::renderLines()
{
    const ReturnableSale& sale = *m_returns.sale();
    // The lines, title and subtitle are rebuilt only when a different sale is opened, so the
    // quantity fields being typed into are not recreated on every change. A new sale also drops
    // the old errors.
    if (m_linesOfSale != sale.sale.id()) {
        m_linesOfSale = sale.sale.id();
        m_error->hide();
        m_badLines.clear();
        m_saleTitle->setText(
            QStringLiteral("Чек №%1 · %2").arg(sale.sale.id()).arg(moneyText(sale.sale.totalMoney())));
        m_saleSubtitle->setText(dateTimeText(sale.sale.createdAt()) + QStringLiteral(" · ") +
                                returnPaymentText(sale.sale));
        m_lines->setSale(sale);
    }
    const QList<qint64> bad = m_badLines.keys();
    m_lines->showQuantities([this](qint64 lineId) { return m_returns.quantity(lineId); },
                            QSet<qint64>(bad.cbegin(), bad.cend()));
}

// Shows the refund for the chosen quantities: the total and its split into cash, card and debt
// when a plan exists, otherwise a prompt or nothing. It then settles the error line and the
// confirm button.
void ReturnDialog::renderPlan()
{
    const std::optional<ReturnPlan>& plan = m_returns.plan();
    const QList<ReturnRequestLine> request = m_returns.request();
    m_lines->showRefunds(request, plan);
    if (plan) {
        m_total->setText(QStringLiteral("К возврату ") + moneyText(plan->total));
        QStringList parts;
        if (plan->cash > Money::zero())
            parts << QStringLiteral("из кассы <b>%1</b>").arg(moneyText(plan->cash));
        if (plan->cashless > Money::zero())
            parts << QStringLiteral("на карту <b>%1</b>").arg(moneyText(plan->cashless));
        if (plan->debt > Money::zero())
            parts << QStringLiteral("в счёт долга <b>%1</b>").arg(moneyText(plan->debt));
        m_split->setText(parts.join(QStringLiteral(" · ")));
    } else {
        m_total->setText(request.isEmpty() ? QStringLiteral("Укажите, сколько возвращается") : QString());
        m_split->clear();
    }
    // A bad line's message outranks the plan's own refusal or planning error. Only the first entry
    // that m_badLines yields is shown.
    QString refusal = plan ? plan->blocked : m_returns.planError();
    if (!m_badLines.isEmpty())
        refusal = m_badLines.cbegin().value();
    // With nothing to refuse, the error line is hidden only while a sale is open, so a failed
    // lookup stays visible on the hint page.
    if (!refusal.isEmpty())
        showFailure(refusal);
    else if (m_returns.sale())
        m_error->hide();
    // Confirm needs both the view model's consent and no quantity still flagged as bad.
    m_confirm->setEnabled(m_returns.canConfirm() && m_badLines.isEmpty());
}

// The field's earlier mark is dropped before the new value is tried. A value the view model
// refuses is recorded against the line, and the line's quantity is set to zero.
void ReturnDialog::quantityTyped(qint64 lineId, double quantity)
{
    m_badLines.remove(lineId);
    try {
        m_returns.setQuantity(lineId, quantity);
    } catch (const std::exception& error) {
        // What the field shows is not what would come back: nothing is returned until it is put right.
        m_badLines.insert(lineId, QString::fromUtf8(error.what()));
        m_returns.setQuantity(lineId, 0);
        // Called directly, so the stored message and the disabled confirm button show at once
        // after the zeroing.
        renderPlan();
    }
}

// A failed confirm leaves everything in place and shows why. On success the view model's change
// brings up the finished page through render.
void ReturnDialog::confirm()
{
    if (!m_returns.canConfirm())
        return;
    try {
        m_returns.confirm();
    } catch (const std::exception& error) {
        showFailure(QString::fromUtf8(error.what()));
        return;
    }
    // The search is emptied after a successful return, ready for the next receipt.
    m_search->clear();
}

// Prints the finished return through the view model. A failure is shown on the error line, and a
// successful print adds no notice.
void ReturnDialog::printReturn()
{
    if (!m_receipts)
        return;
    try {
        m_returns.printReturn(*m_receipts);
    } catch (const std::exception& error) {
        showFailure(QString::fromUtf8(error.what()));
    }
}

} // namespace vildo
