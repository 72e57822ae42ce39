/*
 * Closes the current shift after the cashier counts the drawer. The constructor fetches the open
 * shift's report from the session. Without a report, for example when there is no open shift or
 * the read fails, it shows only a notice and a cancel button. With one, it builds the shift
 * figures and the expected-versus-counted block, keeps both hidden, and offers a reveal button
 * only when the view model allows the drawer total to be shown. recompute redraws the shortage or
 * surplus on each change to the count. closeShift sends the comment and the count to the session.
 * reveal, recompute and closeShift all return at once without a report, since their widgets were
 * never built.
 */
#include "ui/features/pos/close_shift_dialog.h"

#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/core/decorations.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/field_rows.h"
#include "ui/core/money_field.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/session_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo {

CloseShiftDialog::CloseShiftDialog(SessionViewModel& session, PosViewModel& pos, QWidget* messages,
                                   QWidget* parent)
    : QDialog(parent), m_session(session), m_messages(messages)
{
    setObjectName(QStringLiteral("closeShiftDialog"));
    setWindowTitle(QStringLiteral("Закрытие смены"));
    setModal(true);
    setFixedWidth(460);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Закрытие смены"), this);
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);
    layout->addWidget(title);

    // Stays false when reading the report throws, so no reveal button is offered after an error.
    bool mayReveal = false;
    try {
        m_report = m_session.currentShiftReport();
        mayReveal = m_report && pos.drawerTotalShown();
    } catch (const std::exception& error) {
        showError(m_messages, error);
    }
    // The button row is built before the branch so that cancel exists in both the no-shift layout
    // and the full one.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = textButton(QStringLiteral("Отмена"), QStringLiteral("shiftCancel"), this);
    cancel->setToolTip(QStringLiteral("Esc"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);

    // This early return leaves m_figures, m_counted, m_comment and the difference labels null; the
    // member functions guard on the report before touching them.
    if (!m_report) {
        auto* none = new QLabel(QStringLiteral("Открытой смены нет"), this);
        none->setObjectName(QStringLiteral("noOpenShift"));
        layout->addWidget(none);
        layout->addLayout(buttons);
        return;
    }

    m_figures = new QWidget(this);
    m_figures->setObjectName(QStringLiteral("shiftFigures"));
    auto* figures = new QVBoxLayout(m_figures);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(6);
    // Each call adds one caption-and-amount row to the figures block, in the order called.
    const auto addFigure = [&](const QString& caption, const QString& name, Money amount) {
        auto* row = new QHBoxLayout;
        figureRow(row, caption, name, m_figures)->setText(moneyText(amount));
        figures->addLayout(row);
    };
    addFigure(QStringLiteral("Наличными продано"), QStringLiteral("shiftCashSales"), m_report->cashSales);
    addFigure(QStringLiteral("По карте"), QStringLiteral("shiftCard"), m_report->cardTotal);
    addFigure(QStringLiteral("Возвраты"), QStringLiteral("shiftRefunds"), m_report->refunds);
    addFigure(QStringLiteral("Внесения"), QStringLiteral("shiftDeposits"), m_report->deposits);
    addFigure(QStringLiteral("Инкассации"), QStringLiteral("shiftCollections"), m_report->collections);
    addFigure(QStringLiteral("В кассе на начало"), QStringLiteral("shiftOpening"), m_report->openingCash);
    // The drawer is shared: cash others moved meanwhile is part of what it should hold.
    if (m_report->otherMovements != Money())
        addFigure(QStringLiteral("Движения других сотрудников"), QStringLiteral("shiftOther"),
                  m_report->otherMovements);
    layout->addWidget(m_figures);

    layout->addWidget(makeDivider(Qt::Horizontal, this));
    m_counted = amountField(QStringLiteral("shiftCounted"), this);
    layout->addWidget(
        labelled(QStringLiteral("Пересчитано наличных в кассе"), m_counted,
                 hintLabel(QStringLiteral("Пересчитайте деньги и введите фактическую сумму"), this), this));

    // Holds the program's expected cash and the live difference against the counted amount.
    m_expected = new QWidget(this);
    m_expected->setObjectName(QStringLiteral("shiftExpected"));
    auto* expected = new QVBoxLayout(m_expected);
    expected->setContentsMargins(0, 0, 0, 0);
    expected->setSpacing(6);
    auto* expectedRow = new QHBoxLayout;
    figureRow(expectedRow, QStringLiteral("Ожидается по программе"), QStringLiteral("shiftExpectedCash"),
              m_expected)
        ->setText(moneyText(m_report->expectedCash));
    expected->addLayout(expectedRow);
    auto* differenceRow = new QHBoxLayout;
    m_differenceCaption = new QLabel(m_expected);
    m_differenceCaption->setObjectName(QStringLiteral("shiftDifferenceCaption"));
    m_difference = new QLabel(m_expected);
    m_difference->setObjectName(QStringLiteral("shiftDifference"));
    m_difference->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    differenceRow->addWidget(m_differenceCaption, 1);
    differenceRow->addWidget(m_difference);
    expected->addLayout(differenceRow);
    layout->addWidget(m_expected);

    m_comment = new QLineEdit(this);
    m_comment->setObjectName(QStringLiteral("shiftComment"));
    layout->addWidget(labelled(QStringLiteral("Комментарий кассира"), m_comment,
                               hintLabel(QStringLiteral("Обязателен, если есть расхождение"), this), this));
    layout->addWidget(
        hintLabel(QStringLiteral("Внутренний отчёт магазина. Не является фискальным Z-отчётом."), this));

    // A cashier learns the expected amount only once his count is in.
    if (mayReveal) {
        // Without this button the figures appear only when closing is refused, through reveal in
        // closeShift.
        m_reveal = textButton(QStringLiteral("Показать ожидаемое"), QStringLiteral("shiftReveal"), this);
        connect(m_reveal, &QPushButton::clicked, this, &CloseShiftDialog::reveal);
        buttons->addWidget(m_reveal);
    }
    auto* close = filledButton(QStringLiteral("Закрыть смену"), QStringLiteral("stop"),
                               QStringLiteral("shiftClose"), this);
    connect(close, &QPushButton::clicked, this, &CloseShiftDialog::closeShift);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_counted, &QLineEdit::textChanged, this, &CloseShiftDialog::recompute);
    // Enter in the count moves to the comment; Enter in the comment closes the shift.
    connect(m_counted, &QLineEdit::returnPressed, this, [this] { m_comment->setFocus(); });
    connect(m_comment, &QLineEdit::returnPressed, this, &CloseShiftDialog::closeShift);
    // Both blocks start hidden, so the count is entered without the expected amount in view.
    m_figures->setVisible(false);
    m_expected->setVisible(false);
    // Runs once so the difference row is filled for the empty count before any typing.
    recompute();
    m_counted->setFocus();
}

// Showing the figures is one-way; nothing hides them again.
void CloseShiftDialog::reveal()
{
    if (!m_report)
        return;
    m_revealed = true;
    m_figures->setVisible(true);
    m_expected->setVisible(true);
    if (m_reveal)
        m_reveal->setVisible(false);
    // adjustSize grows the fixed-width dialog to fit the newly shown rows.
    adjustSize();
}

void CloseShiftDialog::recompute()
{
    if (!m_report)
        return;
    // Example: with 5000 expected, a count of 4800 gives −200, captioned «Недостача», and a count
    // of 5200 gives 200, captioned «Излишек». An exact count is also captioned «Излишек», but in
    // plain type and without the error tone.
    const Money difference = moneyFrom(m_counted->text()) - m_report->expectedCash;
    m_differenceCaption->setText(difference < Money() ? QStringLiteral("Недостача")
                                                      : QStringLiteral("Излишек"));
    m_difference->setText(moneyText(difference));
    const bool off = difference != Money();
    for (QLabel* label : {m_differenceCaption, m_difference}) {
        QFont font = AppTheme::font(AppTheme::TextStyle::Body);
        font.setBold(off);
        label->setFont(font);
        AppTheme::setTone(label, off ? AppTheme::errorTone : "");
    }
}

void CloseShiftDialog::closeShift()
{
    // Without a report no comment or count field exists, so there is nothing to send.
    if (!m_report)
        return;
    ShiftReport closed;
    try {
        closed = m_session.closeShift(m_comment->text(), moneyFrom(m_counted->text()));
    } catch (const std::exception& error) {
        // A refusal reveals the expected figures alongside the error, and the dialog stays open.
        reveal();
        showError(m_messages, error);
        return;
    }
    // The message uses the difference from the report the session returns, not the one computed on
    // screen.
    const Money difference = closed.differenceMoney();
    showSuccess(m_messages, difference == Money()
                                ? QStringLiteral("Смена закрыта, расхождений нет")
                                : QStringLiteral("Смена закрыта, расхождение ") + moneyText(difference));
    accept();
}

} // namespace vildo
