/*
 * Lists every batch of one product in a dialog, read once when it is built. If reading throws, the
 * error is shown and the list stays empty. Either the table or a centred line saying there are no
 * batches is shown, chosen once from the row count and not updated afterwards.
 */
#include "ui/features/stock/batches_dialog.h"

#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/snack_bar.h"
#include "ui/features/stock/batch_list_model.h"
#include "ui/features/stock/two_line_delegate.h"
#include "ui/view_models/stock_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vildo {

BatchesDialog::BatchesDialog(StockViewModel& stock, qint64 productId, const QString& productName, bool costs,
                             QWidget* parent)
    : QDialog(parent), m_model(new BatchListModel(BatchListModel::Kind::ofProduct, this))
{
    setObjectName(QStringLiteral("batchesDialog"));
    setWindowTitle(QStringLiteral("Партии · ") + productName);
    resize(620, 440);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    // The heading repeats the window title, product name included.
    auto* heading = new QLabel(windowTitle(), this);
    heading->setObjectName(QStringLiteral("batchesTitle"));
    heading->setWordWrap(true);
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    layout->addWidget(heading);

    QTableView* table = twoLineTable(m_model, QStringLiteral("batchesTable"), this);
    // On failure the error is shown against the parent, and the empty model makes the dialog show
    // the no-batches line.
    try {
        m_model->setBatches(stock.batchesOf(productId), stock.now(), costs);
    } catch (const std::exception& error) {
        showError(parent, error);
    }
    auto* empty = new QLabel(QStringLiteral("Партий нет — товар не поступал через документы."), this);
    empty->setObjectName(QStringLiteral("batchesEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    AppTheme::setTone(empty, AppTheme::mutedTone);
    // Exactly one of the table and the empty line is visible; both stretch alike so either fills
    // the space.
    const bool none = m_model->rowCount() == 0;
    table->setVisible(!none);
    empty->setVisible(none);
    layout->addWidget(table, 1);
    layout->addWidget(empty, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = textButton(QStringLiteral("Закрыть"), QStringLiteral("batchesClose"), this);
    // Closing accepts the dialog; nothing in it is edited.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

} // namespace vildo
