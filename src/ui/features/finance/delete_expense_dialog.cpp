/*
 * Asks the user to confirm an expense deletion, showing the given summary above a free-text reason
 * field. "Удалить" accepts and "Отмена" rejects. The caller reads reason() afterwards, and nothing
 * here checks or trims it.
 */
#include "ui/features/finance/delete_expense_dialog.h"

#include "ui/core/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vildo {

DeleteExpenseDialog::DeleteExpenseDialog(const QString& summary, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("deleteExpenseDialog"));
    setWindowTitle(QStringLiteral("Удалить расход?"));
    setMinimumWidth(400);
    auto* text = new QLabel(summary);
    text->setObjectName(QStringLiteral("deleteSummary"));
    text->setWordWrap(true);

    auto* caption = new QLabel(QStringLiteral("Причина удаления"));
    AppTheme::setTextStyle(caption, AppTheme::TextStyle::Label);
    m_reason = new QLineEdit;
    m_reason->setObjectName(QStringLiteral("deleteReason"));
    auto* hint = new QLabel(QStringLiteral("Останется в журнале действий"));
    AppTheme::setTextStyle(hint, AppTheme::TextStyle::Label);
    AppTheme::setTone(hint, AppTheme::mutedTone);

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("cancelDelete"));
    cancel->setFlat(true);
    auto* remove = new QPushButton(QStringLiteral("Удалить"));
    remove->setObjectName(QStringLiteral("confirmDelete"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(remove, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(8);
    layout->addWidget(text);
    layout->addSpacing(4);
    layout->addWidget(caption);
    layout->addWidget(m_reason);
    layout->addWidget(hint);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Focus is requested now and once more from the event loop, which runs only after the dialog
    // is shown. The timer uses m_reason as its context, so the request is dropped if the field is
    // destroyed first.
    m_reason->setFocus();
    QTimer::singleShot(0, m_reason, qOverload<>(&QWidget::setFocus));
}

QString DeleteExpenseDialog::reason() const
{
    // Returns the text exactly as typed, which is empty if nothing was entered.
    return m_reason->text();
}

} // namespace vildo
