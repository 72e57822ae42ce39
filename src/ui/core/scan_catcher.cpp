#include "ui/core/scan_catcher.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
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

namespace {

// The text field a key to this widget types into: itself, or an editable drop-down's own field.
QLineEdit* textFieldOf(QWidget* widget)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit;
    if (auto* box = qobject_cast<QComboBox*>(widget))
        return box->isEditable() ? box->lineEdit() : nullptr;
    return nullptr;
}

} // namespace

void ScanCatcher::remember(QWidget* receiver)
{
    m_field = receiver;
    m_before = {};
    if (QLineEdit* edit = textFieldOf(receiver)) {
        m_before = edit->text();
        m_cursor = edit->cursorPosition();
    } else if (auto* date = qobject_cast<QDateEdit*>(receiver)) {
        m_before = date->date();
    } else if (auto* spin = qobject_cast<QSpinBox*>(receiver)) {
        m_before = spin->value();
    }
}

void ScanCatcher::restore()
{
    if (!m_field || !m_before.isValid())
        return;
    if (QLineEdit* edit = textFieldOf(m_field.data())) {
        edit->setText(m_before.toString());
        edit->setCursorPosition(m_cursor);
    } else if (auto* date = qobject_cast<QDateEdit*>(m_field.data())) {
        date->setDate(m_before.toDate());
    } else if (auto* spin = qobject_cast<QSpinBox*>(m_field.data())) {
        spin->setValue(m_before.toInt());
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
