#pragma once
// Screens layer: a barcode scanner's codes caught anywhere in one window.

#include "ui/core/scan_run.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QKeyEvent;
class QWidget;

namespace vildo {

// Watches the keys of every widget of one window (a dialog) while it shows. A scan — a fast run of keys
// closed by Enter — is taken out of whatever field the focus was in (the field gets back the text it had
// when the run began) and reported as `scanned`; its Enter reaches nobody. Keys typed by hand pass as they
// are.
class ScanCatcher : public QObject
{
    Q_OBJECT

public:
    explicit ScanCatcher(QWidget* window);
    ~ScanCatcher() override;

signals:
    void scanned(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void remember(QWidget* receiver);
    void restore();

    QWidget* m_window;
    ScanRun m_run;
    // The field the run began in and what it held then.
    QPointer<QWidget> m_field;
    QVariant m_before;
    int m_cursor = 0;
};

} // namespace vildo
