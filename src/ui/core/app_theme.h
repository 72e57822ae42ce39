#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

namespace vildo::AppTheme {

// The program's one light theme, every colour derived from a single dark-green seed.
// apply() sets the Fusion style, the palette, the style sheet, the default font (PT Sans, 10 pt) and the
// window icon. Call it before any window is built: fonts derived from a widget's font are fixed then.
void apply(QApplication& app);

// The program's typeface: "PT Sans" from the bundled fonts, or the toolkit's default when it failed to load.
QString fontFamily();

// The type scale every screen uses instead of sizing fonts by hand.
enum class TextStyle
{
    Title,   // page titles and the login heading
    Heading, // the program's name, card headings
    Body,    // ordinary text, the default
    Label,   // captions, navigation labels in the narrow panel, secondary lines
};
QFont font(TextStyle style);
// Sets the style's font and the widget's "textStyle" property, which the style sheet can select on.
void setTextStyle(QWidget* widget, TextStyle style);

// Colour roles for text, set as the "tone" property of a label and coloured by the style sheet.
inline constexpr const char* toneProperty = "tone";
inline constexpr const char* mutedTone = "muted";
inline constexpr const char* errorTone = "error";
inline constexpr const char* warningTone = "warning"; // amber: something falls due soon or runs low
void setTone(QWidget* widget, const char* tone);

// The program's icon: the till glyph on a rounded tile in the primary colour, drawn at every size.
QIcon windowIcon();

QColor seed();
QColor primary();
QColor onPrimary();
QColor primaryContainer(); // light tint for selected rows and navigation items
QColor error();
QColor warning();
QColor muted();           // secondary text
QColor outline();         // field borders
QColor outlineVariant();  // card borders and dividers
QColor surface();         // window background
QColor surfaceVariant();  // fills of text fields and headers
QColor onSurface();       // body text
QColor snackBackground(); // the dark bar of plain messages

QPalette light();

// Filled outlined text fields, flat cards (QFrame with the dynamic property card=true),
// filled buttons, and text buttons (QPushButton with flat=true, set by setFlat or as a property).
// Destructive confirmations (delete, cancel a document, restore) are red: QPushButton with danger=true.
// Shared pieces select on properties rather than carrying sheets of their own: brandTile="large"/"small"
// (the till tile), divider=true (a one-pixel line), tone=muted/error/warning (text colour), tint=true on a
// card (a light primary fill), level=normal/warning/error on a QProgressBar (its chunk colour), and the snack bar,
// drawer and navigation by object name.
QString styleSheet();

} // namespace vildo::AppTheme
