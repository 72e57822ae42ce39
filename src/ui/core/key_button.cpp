/*
 * Draws a push button's key hint at its right and widens the button by the room the hint needs.
 * keyRoom and drawKey are static so other widgets can measure and paint keys the same way.
 * sizeHint and paintEvent use them with the button's own key, and setKey triggers a new layout and
 * a repaint only when the key actually changes.
 */
#include "ui/core/key_button.h"

#include "ui/core/app_theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace vildo {

namespace {

constexpr int kGap = 10;

QFont keyFont()
{
    // The label style without bold, so the key reads lighter than the button's text.
    QFont font = AppTheme::font(AppTheme::TextStyle::Label);
    font.setBold(false);
    return font;
}

} // namespace

KeyButton::KeyButton(const QString& text, const QString& key, QWidget* parent)
    : QPushButton(text, parent), m_key(key)
{
}

void KeyButton::setKey(const QString& key)
{
    if (key == m_key)
        return;
    m_key = key;
    updateGeometry();
    update();
}

int KeyButton::keyRoom(const QString& key)
{
    if (key.isEmpty())
        return 0;
    return QFontMetrics(keyFont()).horizontalAdvance(key) + kGap;
}

void KeyButton::drawKey(QPainter& painter, const QRect& area, const QString& key, const QColor& colour)
{
    painter.save();
    painter.setFont(keyFont());
    painter.setPen(colour);
    painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, key);
    painter.restore();
}

QSize KeyButton::sizeHint() const
{
    return QPushButton::sizeHint() + QSize(keyRoom(m_key), 0);
}

QSize KeyButton::minimumSizeHint() const
{
    return QPushButton::minimumSizeHint() + QSize(keyRoom(m_key), 0);
}

void KeyButton::paintEvent(QPaintEvent* event)
{
    if (m_key.isEmpty()) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const int room = keyRoom(m_key);
    // Centred only when both sides can give up the key's room: with a base hint of 100 and room
    // 30, a width of 160 or more trims 30 from each side, anything less trims 30 from the right
    // only.
    const bool centred = width() >= QPushButton::sizeHint().width() + 2 * room;
    QStyleOptionButton label = option;
    label.rect = contents.adjusted(centred ? room : 0, 0, -room, 0);
    painter.drawControl(QStyle::CE_PushButtonLabel, label);

    // On a filled button the key is a paler shade of its label; elsewhere the muted grey of captions.
    QColor colour = AppTheme::muted();
    if (!isEnabled())
        colour.setAlphaF(0.6);
    else if (!isFlat()) {
        colour = AppTheme::onPrimary();
        colour.setAlphaF(0.75);
    }
    drawKey(painter, contents, m_key, colour);
}

} // namespace vildo
