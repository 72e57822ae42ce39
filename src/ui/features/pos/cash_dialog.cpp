/*
 * Builds the modal dialog that records cash taken out of the drawer or put into it. The
 * constructor asks the point-of-sale view model what the drawer holds, then lays out a
 * collection-or-deposit choice with collection preselected, an amount field and a comment. Enter
 * in either field and the save button all lead to save. save passes the parsed amount, the comment
 * and the chosen kind to moveCash. On an exception it shows the error and keeps the dialog open;
 * on success it shows a message naming the kind and accepts.
 */
#include "ui/features/pos/cash_dialog.h"

#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/core/choice_segments.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/field_rows.h"
#include "ui/core/money_field.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/pos_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vildo {

CashDialog::CashDialog(PosViewModel& pos, QWidget* messages, QWidget* parent)
    : QDialog(parent), m_pos(pos), m_messages(messages)
{
    setObjectName(QStringLiteral("cashDialog"));
    setWindowTitle(QStringLiteral("Наличные в кассе"));
    setModal(true);
    setFixedWidth(440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    auto* title = new QLabel(QStringLiteral("Наличные в кассе"), this);
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);
    layout->addWidget(title);
    // A cashier whose shift awaits a blind count is not told what the drawer should hold.
    std::optional<Money> onHandMoney;
    // Tells a failed read apart from an empty result, which means the drawer total is withheld.
    bool failed = false;
    try {
        onHandMoney = m_pos.cash().onHand;
    } catch (const std::exception& error) {
        failed = true;
        showError(m_messages, error);
    }
    // With no amount and no failure the caption and figure are skipped entirely; a failed read
    // still shows the block, but with a dash.
    if (onHandMoney || failed) {
        auto* caption = new QLabel(QStringLiteral("Сейчас в кассе"), this);
        AppTheme::setTone(caption, AppTheme::mutedTone);
        layout->addWidget(caption);
        auto* onHand = new QLabel(onHandMoney ? moneyText(*onHandMoney) : QStringLiteral("—"), this);
        onHand->setObjectName(QStringLiteral("cashOnHand"));
        AppTheme::setTextStyle(onHand, AppTheme::TextStyle::Title);
        layout->addWidget(onHand);
    }

    m_collection = segment(QStringLiteral("Инкассация"), QStringLiteral("cashCollection"), this);
    m_deposit = segment(QStringLiteral("Внесение"), QStringLiteral("cashDeposit"), this);
    m_collection->setChecked(true);
    layout->addWidget(segmentRow({m_collection, m_deposit}, this));

    m_amount = amountField(QStringLiteral("cashAmount"), this);
    layout->addWidget(labelled(QStringLiteral("Сумма, ₽"), m_amount, nullptr, this));
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("cashNote"));
    layout->addWidget(labelled(QStringLiteral("Комментарий"), m_note, nullptr, this));
    // Enter in either field saves at once, with no separate confirmation step.
    connect(m_amount, &QLineEdit::returnPressed, this, &CashDialog::save);
    connect(m_note, &QLineEdit::returnPressed, this, &CashDialog::save);

    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = textButton(QStringLiteral("Отмена"), QStringLiteral("cashCancel"), this);
    cancel->setToolTip(QStringLiteral("Esc"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* save = filledButton(QStringLiteral("Записать"), QStringLiteral("save"), QStringLiteral("cashSave"),
                              this, enterKey());
    connect(save, &QPushButton::clicked, this, &CashDialog::save);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    // Focus starts on the amount so the cashier can type it straight away.
    m_amount->setFocus();
}

void CashDialog::save()
{
    // The kind is read once, so the success message always names the kind that was sent.
    const bool deposit = m_deposit->isChecked();
    try {
        // A parse failure in moneyFrom and a refusal from moveCash land in the same handler.
        m_pos.moveCash(moneyFrom(m_amount->text()), m_note->text(),
                       deposit ? CashMovementType::deposit : CashMovementType::collection);
    } catch (const std::exception& error) {
        showError(m_messages, error);
        // Returning before accept leaves the dialog open with the typed values kept, so they can
        // be corrected.
        return;
    }
    showSuccess(m_messages,
                deposit ? QStringLiteral("Внесение записано") : QStringLiteral("Инкассация записана"));
    accept();
}

} // namespace vildo
