#pragma once
// Screens layer: the administrator's own PIN in place of the one every new shop starts with.

#include <QDialog>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QWidget;

namespace vildo {

class AdministrationViewModel;
class SessionViewModel;

// Asks for a new PIN twice. "Позже" closes it; it comes back at the next log-in until the PIN changes.
class PinChangeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PinChangeDialog(AdministrationViewModel& admin, QWidget* parent = nullptr);

    QLineEdit* pinField() const { return m_pin; }
    QLineEdit* repeatField() const { return m_repeat; }
    QPushButton* proposeButton() const { return m_propose; }
    // Fills both fields with a free PIN and shows it.
    void proposePin();
    void save();

private:
    AdministrationViewModel& m_admin;
    QLineEdit* m_pin;
    QLineEdit* m_repeat;
    QPushButton* m_propose;
};

// After every log-in, once the shell is on screen, shows the dialog to an administrator who still has the
// first PIN. Lives as long as the session.
void promptPinChangeAfterLogin(SessionViewModel& session, AdministrationViewModel& admin,
                               std::function<QWidget*()> window);

} // namespace vildo
