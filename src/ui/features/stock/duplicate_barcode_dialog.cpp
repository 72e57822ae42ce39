/*
 * Shows every product that carries the barcode named in an integrity issue's text, so the user can
 * see which items clash. The constructor pulls the code out of the details with codeFrom, asks the
 * stock state for the products with that code, puts active ones before archived ones and builds
 * one card per product. The text of each card is also kept in lines(). Nothing is saved here: the
 * only button closes the dialog.
 */
#include "ui/features/stock/duplicate_barcode_dialog.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/stock_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace vildo {

QString DuplicateBarcodeDialog::codeFrom(const QString& details)
{
    // Built once and reused on every call. For details "Штрихкод 4601234 у двух товаров" the
    // capture is "4601234".
    static const QRegularExpression pattern(QStringLiteral(R"(Штрихкод (\S+))"));
    const auto match = pattern.match(details);
    return match.hasMatch() ? match.captured(1) : QString();
}

DuplicateBarcodeDialog::DuplicateBarcodeDialog(StockViewModel& stock, const QString& details, QWidget* parent)
    : QDialog(parent), m_code(codeFrom(details))
{
    setObjectName(QStringLiteral("duplicateBarcodeDialog"));
    setWindowTitle(QStringLiteral("Штрихкод ") + m_code);
    setFixedWidth(520);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* heading = new QLabel(windowTitle(), this);
    heading->setObjectName(QStringLiteral("duplicateTitle"));
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    layout->addWidget(heading);
    auto* text =
        new QLabel(QStringLiteral("Один код у нескольких товаров. Оставьте один, остальным задайте свои "
                                  "коды или отправьте их в архив в разделе «Товары»."),
                   this);
    text->setWordWrap(true);
    // 472 is the fixed 520 width less the 24-pixel margins on both sides; the minimum height lets
    // the wrapped text keep all its lines, since a wrapped label does not report that height to
    // the dialog.
    text->setFixedWidth(472);
    text->setMinimumHeight(text->heightForWidth(472));
    layout->addWidget(text);

    QList<Product> products;
    try {
        // With no code there is nothing to look up, so no cards appear. On a failure the error is
        // shown against the parent and the dialog still opens, with an empty list.
        products = m_code.isEmpty() ? QList<Product>() : stock.productsWithBarcode(m_code);
    } catch (const std::exception& error) {
        showError(parent, error);
    }
    // stable_partition keeps the order the state returned within the active group and within the
    // archived group.
    std::stable_partition(products.begin(), products.end(), [](const Product& p) { return !p.archived(); });
    for (const Product& product : products) {
        auto* card = new QFrame(this);
        card->setObjectName(QStringLiteral("duplicateProduct"));
        card->setProperty("card", true);
        auto* lines = new QVBoxLayout(card);
        lines->setContentsMargins(14, 10, 14, 10);
        lines->setSpacing(2);
        auto* name = new QLabel(product.name(), card);
        name->setWordWrap(true);
        QString detail =
            QStringLiteral("остаток %1 %2 · цена %3")
                .arg(quantities::text(product.stock()), product.unit(), product.priceMoney().format());
        if (product.archived())
            detail += QStringLiteral(" · в архиве");
        auto* line = new QLabel(detail, card);
        AppTheme::setTone(line, AppTheme::mutedTone);
        lines->addWidget(name);
        lines->addWidget(line);
        layout->addWidget(card);
        m_lines << product.name() + QStringLiteral(" — ") + detail;
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = textButton(QStringLiteral("Закрыть"), QStringLiteral("duplicateClose"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

} // namespace vildo
