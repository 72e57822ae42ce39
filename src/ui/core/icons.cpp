/*
 * Turns Material icon names into drawn icons. The font is registered and the name-to-code-point
 * list parsed once each, on first use, in function statics. materialGlyph looks a name up in that
 * list, materialIconFont builds a font for the family, and materialIcon wraps both in an engine
 * that paints the glyph at whatever size a view asks for. A failure to load either resource is
 * warned about once and leaves icons empty rather than stopping the program.
 */
#include "ui/core/icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QPixmap>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QRegularExpression>

namespace vildo {

namespace {

// Family name of the icon font, loaded on first use; empty when loading failed.
const QString& iconFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        // A negative id means the font file was rejected; an empty family list afterwards is
        // treated the same way.
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (families.isEmpty()) {
            qWarning("The icon font could not be loaded; icons stay empty");
            return QString();
        }
        return families.first();
    }();
    return family;
}

// Name to code point, read once from the list that ships with the font.
const QHash<QString, char32_t>& codepoints()
{
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> result;
        QFile file(QStringLiteral(":/fonts/material-icons-codepoints.txt"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qWarning("The icon name list could not be read; icons stay empty");
            return result;
        }
        // Lines look like:	"point_of_sale": f17e,
        static const QRegularExpression line(QStringLiteral(R"re("([a-z0-9_]+)"\s*:\s*([0-9a-fA-F]+))re"));
        const QString text = QString::fromUtf8(file.readAll());
        auto it = line.globalMatch(text);
        while (it.hasNext()) {
            const auto match = it.next();
            bool ok = false;
            // The second capture is read as hex; a value of 0 or one too large for uint is
            // skipped, so a bad line drops only its own name.
            const uint code = match.captured(2).toUInt(&ok, 16);
            if (ok && code > 0)
                result.insert(match.captured(1), char32_t(code));
        }
        return result;
    }();
    return table;
}

// Draws the glyph at whatever size is asked for, so icons stay sharp on any screen and in any button.
class GlyphIconEngine : public QIconEngine
{
public:
    GlyphIconEngine(const QString& glyph, const QColor& color, int pixelSize)
        : m_glyph(glyph), m_color(color), m_size(pixelSize)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // The glyph is sized to the shorter side so it fits a rect that is not square, and is
        // centred in it; an empty rect draws nothing.
        const int side = qMin(rect.width(), rect.height());
        if (side <= 0)
            return;
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->setFont(materialIconFont(side));
        painter->setPen(colorFor(mode));
        painter->drawText(rect, Qt::AlignCenter, m_glyph);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap result(size);
        // Filled transparent first so the pixels around the glyph show whatever lies under the
        // icon.
        result.fill(Qt::transparent);
        if (size.isEmpty())
            return result;
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_size, m_size)}; }
    QIconEngine* clone() const override { return new GlyphIconEngine(m_glyph, m_color, m_size); }
    QString key() const override { return QStringLiteral("vildo-glyph"); }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        if (mode != QIcon::Disabled)
            return m_color;
        QColor faded = m_color;
        // Disabled keeps the hue at 38% of its own opacity: an opaque colour becomes alpha 0.38, a
        // half-transparent one 0.19.
        faded.setAlphaF(m_color.alphaF() * 0.38);
        return faded;
    }

    QString m_glyph;
    QColor m_color;
    int m_size;
};

} // namespace

QFont materialIconFont(int pixelSize)
{
    QFont font;
    if (!iconFamily().isEmpty())
        font = QFont(iconFamily());
    // Clamped to at least 1, since QFont does not take a pixel size of 0 or less.
    font.setPixelSize(qMax(1, pixelSize));
    // Without font merging, a code point the icon font lacks is not drawn with another font's
    // character for it.
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString materialGlyph(const QString& name)
{
    const auto it = codepoints().constFind(name);
    if (it == codepoints().cend())
        return {};
    const char32_t code = it.value();
    // A code point above the 16-bit range becomes a surrogate pair, so the string may be two units
    // long.
    return QString::fromUcs4(&code, 1);
}

QIcon materialIcon(const QString& name, const QColor& color, int pixelSize)
{
    const QString glyph = materialGlyph(name);
    if (glyph.isEmpty() || iconFamily().isEmpty() || pixelSize <= 0)
        return {};
    // The size is the one the icon reports as its own; it is drawn afresh at every requested size.
    return QIcon(new GlyphIconEngine(glyph, color, pixelSize));
}

} // namespace vildo
