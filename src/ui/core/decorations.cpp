/*
 * Makes two themed decorations: a one-pixel divider frame and the program's till tile label. Each
 * gets a dynamic property the style sheet selects on, and the sheet paints their background.
 */
#include "ui/core/decorations.h"

#include "ui/core/app_theme.h"
#include "ui/core/icons.h"

#include <QLabel>

namespace vildo {

QFrame* makeDivider(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setProperty("divider", true);
    line->setFrameShape(QFrame::NoFrame);
    // Without WA_StyledBackground a plain QFrame would not paint the sheet's background, and that
    // background is the whole visible line, since the frame shape is NoFrame.
    line->setAttribute(Qt::WA_StyledBackground);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

QLabel* brandTile(int side, QWidget* parent)
{
    auto* tile = new QLabel(parent);
    tile->setObjectName(QStringLiteral("brandTile"));
    // Sides of 56 and up get the 16 px corner rule, smaller ones the 12 px rule.
    tile->setProperty("brandTile", side >= 56 ? QStringLiteral("large") : QStringLiteral("small"));
    tile->setFixedSize(side, side);
    tile->setAlignment(Qt::AlignCenter);
    // The glyph is 9/16 of the side in integer maths: side 64 gives 36, side 40 gives 22.
    const int glyph = side * 9 / 16;
    tile->setPixmap(
        materialIcon(QStringLiteral("point_of_sale"), AppTheme::onPrimary(), glyph).pixmap(glyph, glyph));
    return tile;
}

} // namespace vildo
