/*
 * Asks for a reason before aligning one product's balance with its movement journal, and shows the
 * current balance beside the journal's figure. The Fix button and Enter in the reason field both
 * lead to confirm(), which calls the stock state's reconcile with the product's id and the typed
 * reason. On success the dialog is accepted. On an exception the message stays inside the dialog
 * and error() returns it.
 */
#include "ui/features/stock/reconcile_dialog.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/view_models/stock_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo {

ReconcileDialog::ReconcileDialog(StockViewModel& stock, const StockDiscrepancy& product, QWidget* parent)
    : QDialog(parent), m_stock(stock), m_product(product), m_reason(new QLineEdit(this)),
      m_error(new QLabel(this))
{
    setObjectName(QStringLiteral("reconcileDialog"));
    setWindowTitle(QStringLiteral("Выровнять остаток по движениям?"));
    setFixedWidth(480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* heading = new QLabel(windowTitle(), this);
    heading->setWordWrap(true);
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    layout->addWidget(heading);
    const auto paragraph = [&](const QString& text, const QString& name) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        label->setWordWrap(true);
        // A wrapped label does not tell a dialog its height: give it the height its width needs.
        label->setFixedWidth(432);
        // 432 is the fixed 480 width less the 24-pixel margins on both sides.
        label->setMinimumHeight(label->heightForWidth(432));
        layout->addWidget(label);
        return label;
    };
    paragraph(QStringLiteral("%1: остаток %2, по движениям %3.")
                  .arg(product.name, quantities::text(product.stock), quantities::text(product.journal)),
              QStringLiteral("reconcileText"));
    AppTheme::setTone(
        paragraph(QStringLiteral("В журнал добавится корректирующее движение — история останется "
                                 "полной."),
                  QStringLiteral("reconcileNote")),
        AppTheme::mutedTone);

    auto* caption = new QLabel(QStringLiteral("Причина"), this);
    layout->addWidget(caption);
    m_reason->setObjectName(QStringLiteral("reconcileReason"));
    caption->setBuddy(m_reason);
    layout->addWidget(m_reason);
    m_error->setObjectName(QStringLiteral("reconcileError"));
    m_error->setWordWrap(true);
    AppTheme::setTone(m_error, AppTheme::errorTone);
    m_error->hide();
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = textButton(QStringLiteral("Отмена"), QStringLiteral("reconcileCancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* accept =
        filledButton(QStringLiteral("Исправить"), QString(), QStringLiteral("reconcileConfirm"), this);
    connect(accept, &QPushButton::clicked, this, &ReconcileDialog::confirm);
    connect(m_reason, &QLineEdit::returnPressed, this, &ReconcileDialog::confirm);
    buttons->addWidget(cancel);
    buttons->addWidget(accept);
    layout->addLayout(buttons);
    // Focus starts in the reason field, so the user can type and press Enter right away.
    m_reason->setFocus();
}

QString ReconcileDialog::error() const
{
    // A hidden label means no failure has been shown yet, so any text it holds is ignored.
    return m_error->isHidden() ? QString() : m_error->text();
}

void ReconcileDialog::confirm()
{
    try {
        // The dialog does not check the reason itself; any refusal arrives as an exception and is
        // handled below.
        m_stock.reconcile(m_product.id, m_reason->text());
    } catch (const std::exception& failure) {
        // The message is decoded as UTF-8. The dialog stays open with the typed reason kept, so
        // the user can edit it and try again.
        m_error->setText(QString::fromUtf8(failure.what()));
        m_error->show();
        m_reason->setFocus();
        return;
    }
    accept();
}

} // namespace vildo
