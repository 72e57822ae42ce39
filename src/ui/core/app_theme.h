#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;

namespace vildo::AppTheme {

// The program's one light theme, every colour derived from a single dark-green seed.
// apply() sets the Fusion style, the palette, the style sheet and the default font (PT Sans, 10 pt).
void apply(QApplication& app);

QColor seed();
QColor primary();
QColor onPrimary();
QColor primaryContainer();  // light tint for selected rows and navigation items
QColor error();
QColor muted();             // secondary text
QColor outline();           // field borders
QColor outlineVariant();    // card borders and dividers
QColor surface();           // window background
QColor surfaceVariant();    // fills of text fields and headers
QColor onSurface();         // body text

QPalette light();

// Filled outlined text fields, flat cards (QFrame with the dynamic property card=true),
// filled buttons, and text buttons (QPushButton with flat=true, set by setFlat or as a property).
QString styleSheet();

} // namespace vildo::AppTheme
