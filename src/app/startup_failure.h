#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace vildo {

// Shown instead of the program when start-up fails. It uses the toolkit's default look: the program's
// theme may be what failed. The user can copy the message and the details and close the window.
class StartupFailure : public QWidget
{
    Q_OBJECT

public:
    // `details` is the technical part for support: exception type, data folder, schema version and so on.
    StartupFailure(const QString& message, const QString& details, QWidget* parent = nullptr);
    // The sentence shown; the start-up choice repeats it when the server could not be reached.
    QString message() const;

private:
    void setDetailsOpen(bool open);

    QLabel* m_message;
    QToolButton* m_toggle;
    QPlainTextEdit* m_details;
};

} // namespace vildo
