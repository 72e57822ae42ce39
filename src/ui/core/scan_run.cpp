/*
 * Keeps the characters of the current fast run of keys and reports them as a code at the Enter
 * that closes a long enough run.
 */
#include "ui/core/scan_run.h"

#include <QKeyEvent>

namespace vildo {

namespace {

bool typesCharacter(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

bool isEnter(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace

bool ScanRun::quick(const QKeyEvent& event) const
{
    const quint64 at = event.timestamp();
    // A clock that went back is a pause too.
    return !m_run.isEmpty() && at >= m_lastKeyAt && at - m_lastKeyAt <= gapMs;
}

bool ScanRun::startsRun(const QKeyEvent& event) const
{
    return typesCharacter(event) && !event.isAutoRepeat() && !quick(event);
}

std::optional<QString> ScanRun::feed(const QKeyEvent& event)
{
    const bool fast = quick(event);
    if (isEnter(event)) {
        std::optional<QString> code;
        // The Enter itself must come fast, after at least six characters; otherwise the run is
        // dropped and nothing is reported.
        if (fast && m_run.size() >= minLength)
            code = m_run;
        forget();
        return code;
    }
    if (typesCharacter(event) && !event.isAutoRepeat()) {
        // A slow printable key does not end scanning: it starts a new run with its own text.
        m_run = fast ? m_run + event.text() : event.text();
        m_lastKeyAt = event.timestamp();
    } else {
        // Any other key, including a Ctrl, Alt or Meta combination or a held repeat, breaks the
        // run.
        forget();
    }
    return std::nullopt;
}

void ScanRun::forget()
{
    m_run.clear();
    m_lastKeyAt = 0;
}

} // namespace vildo
