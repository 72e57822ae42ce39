/*
 * Paints a fixed-size square widget: a background shape in the given colour, then either an
 * icon-font glyph or a short text, centred, in the foreground colour. A negative radius makes the
 * shape a circle; any other value makes a rounded rectangle. Icon badges keep their glyph
 * separately, and the glyph takes precedence over the text when painting.
 */
#include "ui/features/reports/badge.h"

#include "ui/core/app_theme.h"
#include "ui/core/icons.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vildo {

Badge::Badge(const QString& text, const QColor& foreground, const QColor& background, int side, int radius,
             QWidget* parent)
    : QWidget(parent), m_text(text), m_foreground(foreground), m_background(background), m_side(side),
      m_radius(radius)
{
    // The widget is exactly side×side, matching sizeHint.
    setFixedSize(side, side);
    // The corners outside the painted shape let the parent show through.
    setAttribute(Qt::WA_TranslucentBackground);
}

Badge* Badge::icon(const QString& iconName, const QColor& foreground, const QColor& background, int side,
                   int radius, QWidget* parent)
{
    auto* badge = new Badge({}, foreground, background, side, radius, parent);
    badge->m_glyph = materialGlyph(iconName);
    // text() then reports the icon name, while painting uses the glyph.
    badge->m_text = iconName;
    return badge;
}

void Badge::setText(const QString& text)
{
    m_text = text;
    update();
}

QSize Badge::sizeHint() const
{
    return {m_side, m_side};
}

void Badge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A half-pixel inset keeps the antialiased edge inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    if (m_radius < 0)
        shape.addEllipse(box);
    else
        shape.addRoundedRect(box, m_radius, m_radius);
    painter.fillPath(shape, m_background);
    painter.setPen(m_foreground);
    if (!m_glyph.isEmpty()) {
        // The glyph is 55% of the side: a 40 px badge gets a 22 px icon.
        painter.setFont(materialIconFont(qRound(m_side * 0.55)));
        painter.drawText(rect(), Qt::AlignCenter, m_glyph);
        return;
    }
    QFont font = AppTheme::font(AppTheme::TextStyle::Label);
    font.setBold(m_bold);
    // The text is 45% of the side but never below 9 px: a 16 px badge gives 7, raised to 9.
    font.setPixelSize(std::max(9, qRound(m_side * 0.45)));
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace vildo
