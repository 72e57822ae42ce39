#pragma once
// Screens layer: small painted marks of the report pages.

#include <QColor>
#include <QString>
#include <QWidget>

namespace vildo {

// A filled round or rounded square with a short text or an icon in it: the metric cards' tiles, the
// numbered and lettered badges and the sales history's circles. Painted from the colours given, so the
// pages need no style sheets of their own.
class Badge : public QWidget
{
    Q_OBJECT

public:
    // radius < 0 makes a circle.
    Badge(const QString& text, const QColor& foreground, const QColor& background, int side, int radius = -1,
          QWidget* parent = nullptr);
    // An icon from the icon font instead of text.
    static Badge* icon(const QString& iconName, const QColor& foreground, const QColor& background, int side,
                       int radius = -1, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QString m_glyph;
    QColor m_foreground;
    QColor m_background;
    int m_side;
    int m_radius;
    bool m_bold = true;
};

} // namespace vildo
