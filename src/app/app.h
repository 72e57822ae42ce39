#pragma once

#include "ui/features/shell/desktop_shell.h"

#include <QMainWindow>
#include <QRect>
#include <QSize>

class QSettings;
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
    explicit VildoApp(SessionViewModel& session, DesktopShell::Hooks shellHooks = {},
                      QWidget* parent = nullptr);

    // Below this the top bar and the snack bar still fit whole.
    static constexpr QSize minimumWindowSize{640, 480};

    // Where the window opens on a screen the first time: maximised, and when restored down nine tenths
    // of the screen's available area (never below the least size), centred in it.
    struct Placement
    {
        QRect geometry;
        bool maximised = false;
    };
    static Placement firstPlacement(const QRect& available);

    // Shows the window where it was when last closed, or placed for its screen on the first start.
    // The place is kept in `store` when the window is closed; without a store nothing is kept.
    void showPlaced(QSettings* store);

    LoginView* loginView() const { return m_login; }
    DesktopShell* shell() const { return m_shell; }
    QWidget* currentScreen() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh();

    SessionViewModel& m_session;
    DesktopShell::Hooks m_shellHooks;
    QStackedWidget* m_screens = nullptr;
    QWidget* m_progress = nullptr;
    LoginView* m_login = nullptr;
    DesktopShell* m_shell = nullptr;
    QSettings* m_placementStore = nullptr;
};

} // namespace vildo
