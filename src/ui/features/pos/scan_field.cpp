#include "ui/features/pos/scan_field.h"

#include "ui/core/app_theme.h"
#include "ui/core/key_button.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>

namespace vildo {

namespace {

// The field's right padding in the theme, plus its border.
constexpr int kKeyHintInset = 12;

} // namespace

ScanField::ScanField(QWidget* parent) : QLineEdit(parent)
{
    // Text set or pasted other than by keys breaks the run: the run must be the field's last keys.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_inKey)
            m_scan.forget();
        placeKeyHint();
    });
}

void ScanField::setKeyHint(const QString& key)
{
    m_keyHint = key;
    placeKeyHint();
    update();
}

void ScanField::placeKeyHint()
{
    // Room kept for the key only while it shows, so typed text reaches the clear button.
    const int room = text().isEmpty() ? KeyButton::keyRoom(m_keyHint) : 0;
    const QMargins margins = textMargins();
    if (margins.right() != room)
        setTextMargins(margins.left(), margins.top(), room, margins.bottom());
}

void ScanField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (m_keyHint.isEmpty() || !text().isEmpty())
        return;
    QPainter painter(this);
    // Inside the field's own padding, level with the placeholder.
    KeyButton::drawKey(painter, rect().adjusted(0, 0, -kKeyHintInset, 0), m_keyHint, AppTheme::muted());
}

void ScanField::keyPressEvent(QKeyEvent* event)
{
    if (const std::optional<QString> code = m_scan.feed(*event); code && text() != *code)
        setText(*code);
    const QScopedValueRollback<bool> typing(m_inKey, true);
    QLineEdit::keyPressEvent(event);
}

} // namespace vildo
