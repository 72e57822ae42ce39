#pragma once
// Screens layer: the till's search field.

#include "ui/core/scan_run.h"

#include <QLineEdit>
#include <QString>

class QKeyEvent;

namespace vildo {

// The till's search field, which a barcode scanner types into as a fast run of keys closed by Enter.
// Such a run is a scan: at Enter it replaces whatever the field held before it, so a code never lands on
// the end of a half-typed search or of a code that was not found. Pauses are read from the keys' own
// timestamps, so a busy page does not make typing look fast.
class ScanField : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr quint64 scanGapMs = ScanRun::gapMs;
    static constexpr int scanMinLength = ScanRun::minLength;

    explicit ScanField(QWidget* parent = nullptr);

    // The key that brings the focus here, shown at the field's right end while it is empty (the clear
    // button takes that place once there is text).
    const QString& keyHint() const { return m_keyHint; }
    void setKeyHint(const QString& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeKeyHint();

    ScanRun m_scan;
    bool m_inKey = false;
    QString m_keyHint;
};

} // namespace vildo
