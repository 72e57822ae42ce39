#include "ui/features/pos/scan_field.h"

#include <QKeyEvent>
#include <QScopedValueRollback>

namespace vildo {

namespace {

bool typesCharacter(const QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

ScanField::ScanField(QWidget* parent) : QLineEdit(parent)
{
    // Text set or pasted other than by keys breaks the run: the run must be the field's last keys.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_inKey)
            forgetRun();
    });
}

void ScanField::forgetRun()
{
    m_run.clear();
    m_lastKeyAt = 0;
}

void ScanField::keyPressEvent(QKeyEvent* event)
{
    const quint64 at = event->timestamp();
    // A clock that went back is a pause too.
    const bool quick = !m_run.isEmpty() && at >= m_lastKeyAt && at - m_lastKeyAt <= scanGapMs;
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (quick && m_run.size() >= scanMinLength && text() != m_run)
            setText(m_run);
        forgetRun();
    } else if (typesCharacter(event) && !event->isAutoRepeat()) { // a held key repeats as fast as a scan
        m_run = quick ? m_run + event->text() : event->text();
        m_lastKeyAt = at;
    } else {
        forgetRun();
    }
    const QScopedValueRollback<bool> typing(m_inKey, true);
    QLineEdit::keyPressEvent(event);
}

} // namespace vildo
