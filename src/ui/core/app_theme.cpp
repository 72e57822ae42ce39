/*
 * Builds the program's single light look from one seed colour. Each colour function either returns
 * a fixed colour or calls tone() with the seed's hue and its own saturation and lightness. light()
 * and styleSheet() pour those colours into a QPalette and a Qt style sheet. The bundled fonts are
 * registered once, on the first call that needs the family, and font() builds the type scale on
 * that family. setTextStyle() and setTone() set dynamic properties and repolish so the sheet's
 * property selectors match, while apply() installs style, palette, sheet, default font and an icon
 * drawn by tilePixmap() at several sizes.
 */
#include "ui/core/app_theme.h"

#include "ui/core/icons.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace vildo::AppTheme {

namespace {

// A colour of the seed's hue at the given saturation and lightness (both 0..1), so the whole
// palette moves with the seed.
QColor tone(double saturation, double lightness)
{
    // Only the seed's hue is kept; its own saturation and lightness are dropped. So primary(),
    // which is tone(0.45, 0.30), has the seed's hue at 45% saturation and 30% lightness, and the
    // seed is read again on every call.
    const QColor base = seed().toHsl();
    return QColor::fromHslF(base.hslHueF(), float(saturation), float(lightness));
}

// Builds a style-sheet rgba() whose alpha runs 0..255 and is truncated, not rounded: 0.38 gives
// int(96.9) = 96, 0.12 gives 30, 0.08 gives 20 and 0.16 gives 40.
QString rgba(const QColor& color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(int(alpha * 255));
}

// Loads the bundled faces once; the family name when they loaded.
const QString& loadedFamily()
{
    // The lambda runs only on the first call, under C++'s static initialisation, and its result,
    // possibly empty, is kept for the rest of the run.
    static const QString family = [] {
        QString found;
        // Every face is registered even after a family is found, so all of them are available;
        // found keeps the first family any face reports.
        for (const auto* face : {"PTS55F", "PTS56F", "PTS75F", "PTS76F"}) {
            const int id =
                QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/%1.ttf").arg(QLatin1String(face)));
            // A negative id means the face did not load, and it contributes an empty list.
            const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
            if (found.isEmpty() && !families.isEmpty())
                found = families.first();
        }
        // Empty when no face loaded; fontFamily() then falls back to the application's font.
        return found;
    }();
    return family;
}

// The value written to the textStyle property; the return after the switch covers a value outside
// the enum, which is treated as "body".
const char* styleName(TextStyle style)
{
    switch (style) {
    case TextStyle::Title:
        return "title";
    case TextStyle::Heading:
        return "heading";
    case TextStyle::Body:
        return "body";
    case TextStyle::Label:
        return "label";
    }
    return "body";
}

void repolish(QWidget* widget)
{
    // A property selector is matched at polish time only.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        // Unpolish first, then polish, so the style drops the rules it matched before and matches
        // the new property value; an unpolished widget picks the property up on its first polish
        // anyway.
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

// Draws a side×side square: a rounded rect with radius 0.24·side in primary(), and the till glyph
// centred at 0.62 of the side. At side 32 the radius is 7.68 and the glyph is qRound(19.84) = 20,
// placed at (6, 6).
QPixmap tilePixmap(int side)
{
    QPixmap pixmap(side, side);
    // Transparent fill keeps the corners outside the rounded rect clear.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    const qreal radius = side * 0.24;
    tile.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
    painter.fillPath(tile, primary());
    const int glyph = qRound(side * 0.62);
    const QRect glyphRect((side - glyph) / 2, (side - glyph) / 2, glyph, glyph);
    materialIcon(QStringLiteral("point_of_sale"), onPrimary(), glyph).paint(&painter, glyphRect);
    return pixmap;
}

} // namespace

// Each tone() colour takes its hue from here; error, warning, onPrimary and snackBackground are
// fixed and do not move with it.
QColor seed() { return QColor(0x1B, 0x5E, 0x20); }
QColor primary() { return tone(0.45, 0.30); }
QColor onPrimary() { return QColor(Qt::white); }
QColor primaryContainer() { return tone(0.55, 0.87); }
QColor error() { return QColor(0xBA, 0x1A, 0x1A); }
QColor warning() { return QColor(0xD9, 0x77, 0x06); }
QColor muted() { return tone(0.08, 0.30); }
QColor outline() { return tone(0.05, 0.46); }
QColor outlineVariant() { return tone(0.12, 0.79); }
QColor surface() { return tone(0.40, 0.975); }
QColor surfaceVariant() { return tone(0.22, 0.925); }
QColor onSurface() { return tone(0.12, 0.10); }
QColor snackBackground() { return QColor(0x2F, 0x33, 0x2D); }

// The two-argument setColor sets a role in every colour group; only the Disabled group is then
// overridden, for the four text roles, Base and Highlight.
QPalette light()
{
    QPalette palette;
    const QColor white(Qt::white);
    palette.setColor(QPalette::Window, surface());
    palette.setColor(QPalette::WindowText, onSurface());
    palette.setColor(QPalette::Base, white);
    // lighter(103) raises the brightness by a factor of 1.03, so alternate rows sit just off the
    // button fill.
    palette.setColor(QPalette::AlternateBase, surfaceVariant().lighter(103));
    palette.setColor(QPalette::Text, onSurface());
    palette.setColor(QPalette::PlaceholderText, muted());
    palette.setColor(QPalette::Button, surfaceVariant());
    palette.setColor(QPalette::ButtonText, onSurface());
    palette.setColor(QPalette::BrightText, white);
    palette.setColor(QPalette::Highlight, primary());
    palette.setColor(QPalette::HighlightedText, onPrimary());
    palette.setColor(QPalette::Link, primary());
    palette.setColor(QPalette::LinkVisited, primary().darker(120));
    palette.setColor(QPalette::ToolTipBase, onSurface());
    palette.setColor(QPalette::ToolTipText, white);
    palette.setColor(QPalette::Light, white);
    palette.setColor(QPalette::Midlight, surfaceVariant());
    palette.setColor(QPalette::Mid, outlineVariant());
    palette.setColor(QPalette::Dark, outline());
    palette.setColor(QPalette::Shadow, onSurface());

    // Material's disabled look: the same colours, faded.
    QColor fadedText = onSurface();
    // Alpha 0.38 keeps onSurface's hue while fading it, the same fade the sheet gives disabled
    // button text through rgba(onSurface(), 0.38).
    fadedText.setAlphaF(0.38f);
    for (const auto role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, role, fadedText);
    palette.setColor(QPalette::Disabled, QPalette::Base, surface());
    palette.setColor(QPalette::Disabled, QPalette::Highlight, outlineVariant());
    return palette;
}

QString styleSheet()
{
    // Placeholders %1..%16 are filled by the sheet.arg() call below, and one number can recur: %3
    // is primary() for selection, button fill and focus border, and %13 is the faded disabled
    // text.
    const QString sheet = QStringLiteral(R"(
QLineEdit, QPlainTextEdit, QTextEdit {
    background: %1;
    border: 1px solid %2;
    border-radius: 8px;
    padding: 6px 10px;
    selection-background-color: %3;
    selection-color: %4;
}
QLineEdit:hover, QPlainTextEdit:hover, QTextEdit:hover { border-color: %5; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus {
    border: 2px solid %3;
    padding: 5px 9px;
}
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled { background: %6; border-color: %7; }
QLineEdit[readOnly="true"] { background: %6; }
/* Qt's print preview packs its zoom and page fields into a toolbar, where a field's padding hides the digits. */
QPrintPreviewDialog QLineEdit, QPrintPreviewDialog QLineEdit:focus { padding: 0px 2px; border-radius: 4px; }

QFrame[card="true"] {
    background: %8;
    border: 1px solid %7;
    border-radius: 12px;
}

QPushButton {
    background: %3;
    color: %4;
    border: none;
    border-radius: 18px;
    padding: 8px 20px;
    min-height: 20px;
    font-weight: bold;
}
QPushButton:hover { background: %9; }
QPushButton:pressed { background: %10; }
QPushButton:focus { outline: none; border: 2px solid %11; padding: 6px 18px; }
QPushButton:disabled { background: %12; color: %13; }
QPushButton[flat="true"] {
    background: transparent;
    color: %3;
    border-radius: 18px;
    padding: 8px 12px;
}
QPushButton[flat="true"]:hover { background: %14; }
QPushButton[flat="true"]:pressed { background: %15; }
QPushButton[flat="true"]:checked { background: %15; }
QPushButton[flat="true"]:focus { border: 2px solid %3; padding: 6px 10px; }
QPushButton[flat="true"]:disabled { background: transparent; color: %13; }

QToolButton { border: none; border-radius: 8px; padding: 4px; background: transparent; }
QToolButton:hover { background: %14; }
QToolButton:pressed, QToolButton:checked { background: %15; }

QToolTip { background: %16; color: white; border: none; padding: 4px 8px; }
)");
    // Shared pieces, chosen by property or object name.
    const QString pieces = QStringLiteral(R"(
QLabel[tone="muted"] { color: %1; }
QLabel[tone="error"] { color: %2; }
QLabel[tone="warning"] { color: %10; }
QFrame[card="true"][tint="true"] { background: %7; border-color: %7; }
QProgressBar { background: %4; border: none; border-radius: 3px; max-height: 6px; }
QProgressBar::chunk { background: %3; border-radius: 3px; }
QProgressBar[level="warning"]::chunk { background: %10; }
QProgressBar[level="error"]::chunk { background: %2; }
QLabel[brandTile="large"] { background: %3; border-radius: 16px; }
QLabel[brandTile="small"] { background: %3; border-radius: 12px; }
QFrame[divider="true"] { background: %4; border: none; }
QLineEdit[echoMode="2"] { lineedit-password-character: 8226; }

QListWidget[navigation="true"] { background: transparent; border: none; outline: 0; }
QFrame#drawer { background: %5; }
QWidget#drawerShade { background: rgba(0, 0, 0, 80); }

QPushButton[danger="true"] { background: %2; color: white; }
QPushButton[danger="true"]:hover { background: %8; }
QPushButton[danger="true"]:pressed { background: %9; }
QPushButton[danger="true"]:focus { border: 2px solid %9; padding: 6px 18px; }

QFrame#snackBar { background: %6; border-radius: 6px; border: none; }
QFrame#snackBar[kind="error"] { background: %2; }
QLabel#snackBarText { color: white; background: transparent; }
QPushButton#snackBarAction {
    color: %7; background: transparent; border: none; font-weight: bold; padding: 6px 8px; border-radius: 4px;
}
QPushButton#snackBarAction:hover { background: rgba(255, 255, 255, 30); }
QFrame#snackBar[kind="error"] QPushButton#snackBarAction { color: white; }
)");
    // Shades of primary(): brightness ×1.15 for hover, ÷1.15 for pressed and ÷1.6 for the focus
    // ring.
    const QColor hover = primary().lighter(115);
    const QColor pressed = primary().darker(115);
    const QColor focusRing = primary().darker(160);
    // The multi-argument arg() fills placeholders in ascending order, one argument per number. The
    // two strings are numbered separately, each with its own list, and then concatenated, so
    // pieces can reuse %1..%10 without clashing with the main sheet.
    return sheet.arg(surfaceVariant().lighter(102).name(), outline().name(), primary().name(),
                     onPrimary().name(), onSurface().name(), surface().name(), outlineVariant().name(),
                     QColor(Qt::white).name(), hover.name(), pressed.name(), focusRing.name(),
                     rgba(onSurface(), 0.12), rgba(onSurface(), 0.38), rgba(primary(), 0.08),
                     rgba(primary(), 0.16), onSurface().name()) +
           pieces.arg(muted().name(), error().name(), primary().name(), outlineVariant().name(),
                      surface().name(), snackBackground().name(), primaryContainer().name(),
                      error().lighter(115).name(), error().darker(130).name(), warning().name());
}

QString fontFamily()
{
    // The loaded family, or the application font's family when none of the bundled faces loaded.
    const QString& family = loadedFamily();
    return family.isEmpty() ? QApplication::font().family() : family;
}

QFont font(TextStyle style)
{
    // The family is named outright, so a widget built before apply() still gets the program's face.
    QFont result(fontFamily());
    // Only size and weight vary: Title is 18 pt bold, Heading 13 pt bold, Body 10 pt and Label 9
    // pt; a value outside the enum keeps the family's default size.
    switch (style) {
    case TextStyle::Title:
        result.setPointSize(18);
        result.setBold(true);
        break;
    case TextStyle::Heading:
        result.setPointSize(13);
        result.setBold(true);
        break;
    case TextStyle::Body:
        result.setPointSize(10);
        break;
    case TextStyle::Label:
        result.setPointSize(9);
        break;
    }
    return result;
}

void setTextStyle(QWidget* widget, TextStyle style)
{
    // The font is set on the widget directly, so it holds without the sheet. The property,
    // followed by repolish, lets a sheet rule select on textStyle.
    widget->setFont(font(style));
    widget->setProperty("textStyle", QString::fromLatin1(styleName(style)));
    repolish(widget);
}

void setTone(QWidget* widget, const char* tone)
{
    // Any string is stored, but only muted, error and warning have QLabel rules in styleSheet().
    widget->setProperty(toneProperty, QString::fromLatin1(tone));
    repolish(widget);
}

QIcon windowIcon()
{
    QIcon icon;
    // Seven drawn sizes, so the platform can pick a pixmap close to each size it needs instead of
    // scaling one.
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(tilePixmap(side));
    return icon;
}

void apply(QApplication& app)
{
    // The style goes first because switching the application style can reset the palette; setting
    // light() afterwards keeps it.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(light());
    app.setStyleSheet(styleSheet());
    // The default font for widgets built from here on; font() names its family outright, so
    // widgets that ask for it explicitly match too.
    QApplication::setFont(font(TextStyle::Body));
    QApplication::setWindowIcon(windowIcon());
}

} // namespace vildo::AppTheme
