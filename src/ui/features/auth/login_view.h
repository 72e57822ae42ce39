#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vildo {

class SessionViewModel;

// The PIN card. A failed attempt empties the field, keeps the focus in it and shows why. While PINs
// are locked out after too many wrong ones, the card says so under the field, counts the time down
// and keeps the button disabled until it is over.
class LoginView : public QWidget
{
    Q_OBJECT

public:
    explicit LoginView(SessionViewModel& session, QWidget* parent = nullptr);

    QLineEdit* pinField() const { return m_pin; }
    QPushButton* loginButton() const { return m_button; }
    QLabel* lockoutLabel() const { return m_lockout; }
    // Clears the field and puts the focus in it, as when the screen opens.
    void reset();
    // Reads the lock-out from the session and redraws the countdown; the card's timer calls it every
    // second while a lock-out lasts.
    void refreshLockout();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void submit();

    SessionViewModel& m_session;
    QLineEdit* m_pin = nullptr;
    QPushButton* m_button = nullptr;
    QLabel* m_lockout = nullptr;
    QTimer* m_countdown = nullptr;
};

} // namespace vildo
