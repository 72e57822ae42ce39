/*
 * Asks for a reason before cancelling a posted stock document. confirm passes the document id and
 * the reason to the inventory view model. The dialog closes with accept only when that call
 * returns normally; any std::exception is shown in the error line, and the dialog stays open for
 * another try. Pressing Enter in the reason field and clicking the confirm button both lead to
 * confirm.
 */
#include "ui/features/documents/cancel_document_dialog.h"

#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/error_line.h"
#include "ui/core/field_rows.h"
#include "ui/features/documents/documents_table_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo {

CancelDocumentDialog::CancelDocumentDialog(InventoryViewModel& inventory, const StockDocument& document,
                                           QWidget* parent)
    : QDialog(parent), m_inventory(inventory), m_document(document)
{
    setObjectName(QStringLiteral("cancelDocumentDialog"));
    const QString title = QStringLiteral("Отменить документ?");
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* heading = new QLabel(title, this);
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    layout->addWidget(heading);
    auto* which = hintLabel(DocumentsTableModel::titleOf(document), this);
    which->setObjectName(QStringLiteral("cancelDocumentTitle"));
    layout->addWidget(which);
    auto* text =
        new QLabel(QStringLiteral("Остатки вернутся к состоянию до проведения. Сам документ и его движения "
                                  "останутся в истории — рядом появятся обратные."),
                   this);
    text->setWordWrap(true);
    text->setFixedWidth(432);
    // In a fixed-width dialog the wrapped text gets the height it needs at 432 pixels, so its last
    // lines are not clipped.
    text->setMinimumHeight(text->heightForWidth(432));
    layout->addWidget(text);
    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("cancelReason"));
    layout->addWidget(labelled(QStringLiteral("Причина отмены"), m_reason, nullptr, this));
    // Enter in the reason field confirms directly, without going through any button.
    connect(m_reason, &QLineEdit::returnPressed, this, &CancelDocumentDialog::confirm);

    m_error = errorLabel(QStringLiteral("cancelError"), this);
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* dismiss = textButton(QStringLiteral("Отмена"), QStringLiteral("cancelDismiss"), this);
    // Not auto-default, so Enter in the reason field reaches only the returnPressed connection and
    // does not also press this button.
    dismiss->setAutoDefault(false);
    connect(dismiss, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(dismiss);
    auto* accept =
        filledButton(QStringLiteral("Отменить документ"), QString(), QStringLiteral("cancelConfirm"), this);
    // Not auto-default either, so one Enter causes only one confirm call.
    accept->setAutoDefault(false);
    connect(accept, &QPushButton::clicked, this, &CancelDocumentDialog::confirm);
    buttons->addWidget(accept);
    layout->addLayout(buttons);
    m_reason->setFocus();
}

void CancelDocumentDialog::confirm()
{
    try {
        // The cancellation itself, and its checks such as an empty reason, belong to the view
        // model. Any refusal arrives as an exception.
        m_inventory.cancelDocument(m_document.id(), m_reason->text());
    } catch (const std::exception& error) {
        showRefusal(m_error, error);
        // Focus goes back to the reason, so the user can correct it and press Enter again.
        m_reason->setFocus();
        return;
    }
    accept();
}

} // namespace vildo
