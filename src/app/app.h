#pragma once

#include "ui/features/shell/desktop_shell.h"

#include <QMainWindow>

class QStackedWidget;

namespace vildo {

class LoginView;
class SessionViewModel;

// The window. Shows a progress indicator while the session loads, the login screen while nobody
// is logged in, and a fresh shell for every log-in.
class VildoApp : public QMainWindow
{
    Q_OBJECT

public:
    explicit VildoApp(SessionViewModel& session, DesktopShell::Hooks shellHooks = {}, QWidget* parent = nullptr);

    LoginView* loginView() const { return m_login; }
    DesktopShell* shell() const { return m_shell; }
    QWidget* currentScreen() const;

private:
    void refresh();

    SessionViewModel& m_session;
    DesktopShell::Hooks m_shellHooks;
    QStackedWidget* m_screens = nullptr;
    QWidget* m_progress = nullptr;
    LoginView* m_login = nullptr;
    DesktopShell* m_shell = nullptr;
};

} // namespace vildo
