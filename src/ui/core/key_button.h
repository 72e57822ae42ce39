#pragma once
// Screens layer: a button that shows its keyboard key.

#include <QPushButton>
#include <QString>

class QPainter;

namespace vildo {

// A push button with its key («F9», «Ctrl+P») drawn small at its right side, so a cashier learns the key
// from the button itself rather than from a tooltip. The label keeps its place: centred on the whole
// button when there is room on both sides of it, else beside the key. Without a key it is a plain button.
class KeyButton : public QPushButton
{
    Q_OBJECT

public:
    explicit KeyButton(const QString& text, const QString& key = {}, QWidget* parent = nullptr);

    const QString& key() const { return m_key; }
    void setKey(const QString& key);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The key as the till's pieces draw it: small, at the right edge of `area`, in `colour`.
    static void drawKey(QPainter& painter, const QRect& area, const QString& key, const QColor& colour);
    // The width drawKey takes for the key, with the gap that separates it from the label.
    static int keyRoom(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_key;
};

} // namespace vildo
