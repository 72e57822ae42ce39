#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

namespace vildo {

// Icons come from the Material icons font. The font has the filled style only, so pages show a
// selected state by colour rather than by switching to an outlined variant.

// The icon font at the given pixel size; the application's default font if the font failed to load.
QFont materialIconFont(int pixelSize);

// The glyph for an icon name such as "point_of_sale"; empty when the name is unknown.
QString materialGlyph(const QString& name);

// The named icon drawn in one colour; a null icon when the name is unknown.
QIcon materialIcon(const QString& name, const QColor& color, int pixelSize = 24);

} // namespace vildo
