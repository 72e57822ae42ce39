#include "ui/core/scan_catcher.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace vildo {

ScanCatcher::ScanCatcher(QWidget* window) : QObject(window), m_window(window)
{
    // Before the focused widget sees them, wherever it is in the window.
    qApp->installEventFilter(this);
}

ScanCatcher::~ScanCatcher()
{
    qApp->removeEventFilter(this);
}

void ScanCatcher::remember(QWidget* receiver)
{
    m_field = receiver;
    if (auto* edit = qobject_cast<QLineEdit*>(receiver)) {
        m_before = edit->text();
        m_cursor = edit->cursorPosition();
    } else if (auto* date = qobject_cast<QDateEdit*>(receiver)) {
        m_before = date->date();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(receiver)) {
        m_before = spin->text();
    } else {
        m_before = {};
    }
}

void ScanCatcher::restore()
{
    if (!m_field)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(m_field.data())) {
        edit->setText(m_before.toString());
        edit->setCursorPosition(m_cursor);
    } else if (auto* date = qobject_cast<QDateEdit*>(m_field.data())) {
        date->setDate(m_before.toDate());
    }
}

bool ScanCatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    // Only the window's own keys, and not while a popup or another dialog of its own is up.
    if (receiver->window() != m_window || !m_window->isVisible() ||
        (QApplication::activeModalWidget() && QApplication::activeModalWidget() != m_window))
        return false;
    // A key event travels up the parents when a child ignores it: count each press once, at the focus.
    if (QWidget* focus = QApplication::focusWidget();
        focus && focus->window() == m_window && receiver != focus)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (m_run.startsRun(*key))
        remember(receiver);
    if (const std::optional<QString> code = m_run.feed(*key)) {
        restore();
        emit scanned(*code);
        return true;
    }
    return false;
}

} // namespace vildo
