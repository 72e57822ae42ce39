#pragma once
// Screens layer: the divider line and the program's tile.

#include <QFrame>

class QLabel;
class QWidget;

namespace vildo {

// A one-pixel line in the theme's light outline colour.
QFrame* makeDivider(Qt::Orientation orientation, QWidget* parent = nullptr);

// The program's till tile: the icon on a rounded square of the primary colour.
QLabel* brandTile(int side, QWidget* parent = nullptr);

} // namespace vildo
