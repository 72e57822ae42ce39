/*
 * Draws one product as a clickable tile, with a fixed height and a width capped at 250. setProduct
 * stores a copy of the product and derives from its stock whether the tile is enabled, then asks
 * for a repaint. paintEvent draws a rounded frame whose ground shows stock, press and hover. The
 * name sits at the top in at most two lines. The stock figure sits at the bottom, with the price
 * just above it.
 */
#include "ui/features/pos/product_tile.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "ui/core/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace vildo {

namespace {

// Inset, in pixels, from the tile's edge to every piece of text; it is used on both sides when the
// text width is worked out.
constexpr int kPadding = 12;

// The text broken into lines of the width, the second one elided when more would follow.
QStringList twoLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    // At most two lines are laid out. A name that fits on one line yields one entry, and an empty
    // name yields none.
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        // The second line is replaced only when text still follows it. It then gets the whole
        // remainder elided at the right, so a name needing three lines ends its second line with
        // an ellipsis instead of being cut off mid-word.
        if (lines.size() == 2 && line.textStart() + line.textLength() < text.size()) {
            const QFontMetrics metrics(font);
            lines[1] = metrics.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
        }
    }
    layout.endLayout();
    return lines;
}

} // namespace

ProductTile::ProductTile(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("productTile"));
    // Expanding lets the grid stretch tiles across a column, but never past 250 pixels; the height
    // stays fixed at 112.
    setMaximumWidth(maxWidth);
    setFixedHeight(tileHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The search field keeps the focus for the next scan; tiles are reached with Tab.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Hover events make underMouse() repaint the tile when the pointer enters and leaves, which
    // drives the lighter ground.
    setAttribute(Qt::WA_Hover);
}

void ProductTile::setProduct(const Product& product)
{
    m_product = product;
    setText(product.name());
    setToolTip(product.name());
    // Makes the product's id readable from the widget through the Qt property system.
    setProperty("productId", product.id());
    // A stock of zero or below disables the tile, so clicks on it do nothing.
    setEnabled(inStock());
    setCursor(inStock() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QString ProductTile::stockText() const
{
    return quantities::text(m_product.stock(), m_product.unit());
}

QSize ProductTile::sizeHint() const
{
    return {200, tileHeight};
}

void ProductTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shrinking the frame by half a pixel puts the 1-pixel pen on pixel centres, so the rounded
    // border stays crisp.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, 12, 12);
    const bool available = inStock();
    QColor ground = available ? QColor(Qt::white) : AppTheme::surfaceVariant();
    // Pressed wins over hover, and neither applies to a tile out of stock, which keeps its grey
    // ground.
    if (available && isDown())
        ground = AppTheme::primaryContainer();
    else if (available && underMouse())
        ground = AppTheme::primaryContainer().lighter(108);
    painter.fillPath(path, ground);
    // Keyboard focus, reached with Tab, draws a 2-pixel ring in the primary colour instead of the
    // thin outline.
    const bool ring = hasFocus();
    painter.setPen(QPen(ring ? AppTheme::primary() : AppTheme::outlineVariant(), ring ? 2 : 1));
    painter.drawPath(path);

    const int width = this->width() - 2 * kPadding;
    QFont nameFont = AppTheme::font(AppTheme::TextStyle::Body);
    nameFont.setBold(true);
    painter.setFont(nameFont);
    painter.setPen(available ? AppTheme::onSurface() : AppTheme::muted());
    const QFontMetrics nameMetrics(nameFont);
    // The first baseline lies one ascent below the padding. Each further line moves down one line
    // spacing.
    int y = kPadding + nameMetrics.ascent();
    for (const QString& line : twoLines(m_product.name(), nameFont, width)) {
        painter.drawText(kPadding, y, line);
        y += nameMetrics.lineSpacing();
    }

    const QFont labelFont = AppTheme::font(AppTheme::TextStyle::Label);
    const QFontMetrics labelMetrics(labelFont);
    // The stock text's baseline sits so that its descent ends at the bottom padding. For the
    // 112-pixel tile that is 100 minus the descent. The price is drawn one label line plus 2
    // pixels above that baseline.
    const int bottom = height() - kPadding - labelMetrics.descent();
    painter.setFont(labelFont);
    painter.setPen(available ? AppTheme::muted() : AppTheme::error());
    painter.drawText(kPadding, bottom, labelMetrics.elidedText(stockText(), Qt::ElideRight, width));

    QFont priceFont = AppTheme::font(AppTheme::TextStyle::Heading);
    painter.setFont(priceFont);
    painter.setPen(available ? AppTheme::primary() : AppTheme::muted());
    painter.drawText(kPadding, bottom - labelMetrics.lineSpacing() - 2, moneyText(m_product.priceMoney()));
}

} // namespace vildo
