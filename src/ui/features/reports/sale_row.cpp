/*
 * Builds one row of the sales history: a tinted round badge, a bold title with the receipt number
 * and the total, a muted subtitle with the time, the payment and either the return mark or the
 * profit, then a print button and, when allowed, a return button. The row prints and returns
 * nothing itself; its buttons only send the stored sale id out through printRequested and
 * returnRequested. The object names carry the sale id, so a given row and its buttons can be found
 * by name.
 */
#include "ui/features/reports/sale_row.h"

#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/core/icons.h"
#include "ui/features/reports/badge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vildo {

SaleRow::SaleRow(const Sale& sale, bool showProfit, bool canReturn, QWidget* parent)
    : QWidget(parent), m_saleId(sale.id())
{
    setObjectName(QStringLiteral("sale_%1").arg(sale.id()));
    // A sale counts as returned once it has a return time. This one flag picks the badge icon and
    // colour, strikes the title through, replaces the profit with the return mark and withholds
    // the return button.
    const bool returned = sale.returnedAt().has_value();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);

    // The glyph keeps the full colour and the circle behind it gets the same colour at 12%
    // opacity, so one choice of error or primary colours both.
    QColor circle = returned ? AppTheme::error() : AppTheme::primary();
    const QColor glyph = circle;
    circle.setAlphaF(0.12);
    row->addWidget(Badge::icon(returned ? QStringLiteral("undo") : QStringLiteral("receipt"), glyph, circle, 36,
                               -1, this));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = new QLabel(QStringLiteral("Чек №%1 · ").arg(sale.id()) + moneyText(sale.totalMoney()), this);
    m_title->setObjectName(QStringLiteral("saleTitle"));
    QFont font = m_title->font();
    font.setBold(true);
    font.setStrikeOut(returned);
    m_title->setFont(font);
    texts->addWidget(m_title);
    // Only the exact string "cash" reads as cash; any other payment method is shown as card.
    QString subtitle = dateTimeText(sale.createdAt()) + QStringLiteral(" · ") +
                       (sale.paymentMethod() == QLatin1String("cash") ? QStringLiteral("Наличные")
                                                                     : QStringLiteral("Карта"));
    // A returned sale never shows its profit, even when showProfit is set.
    if (returned)
        subtitle += QStringLiteral(" · Возврат");
    else if (showProfit)
        subtitle += QStringLiteral(" · Прибыль ") + moneyText(sale.profitMoney());
    m_subtitle = new QLabel(subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("saleSubtitle"));
    AppTheme::setTextStyle(m_subtitle, AppTheme::TextStyle::Label);
    AppTheme::setTone(m_subtitle, AppTheme::mutedTone);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);

    m_print = new QToolButton(this);
    m_print->setObjectName(QStringLiteral("printSale_%1").arg(sale.id()));
    m_print->setIcon(materialIcon(QStringLiteral("print"), AppTheme::primary(), 22));
    m_print->setIconSize(QSize(22, 22));
    m_print->setToolTip(QStringLiteral("Печать товарного чека"));
    // The lambda reads the stored m_saleId rather than the Sale reference, so the signal still
    // carries the id after the constructor's argument is gone.
    connect(m_print, &QToolButton::clicked, this, [this] { emit printRequested(m_saleId); });
    row->addWidget(m_print);
    if (!returned && canReturn) {
        m_return = new QToolButton(this);
        m_return->setObjectName(QStringLiteral("returnSale_%1").arg(sale.id()));
        m_return->setIcon(materialIcon(QStringLiteral("undo"), AppTheme::error(), 22));
        m_return->setIconSize(QSize(22, 22));
        m_return->setToolTip(QStringLiteral("Оформить возврат"));
        connect(m_return, &QToolButton::clicked, this, [this] { emit returnRequested(m_saleId); });
        row->addWidget(m_return);
    } else if (canReturn) {
        // Keeps the print buttons of returned and active sales in one column.
        row->addSpacing(m_print->sizeHint().width() + row->spacing());
    }
}

} // namespace vildo
