/*
 * Builds the main window as a stack of three screens (a busy bar, the login view and the shell)
 * and switches between them whenever the session signals a change. refresh shows the busy screen
 * while the session loads and the login view when nobody is signed in, destroying any shell.
 * Otherwise it shows the shell, which is created on the first sign-in and rebuilt on later ones.
 * showPlaced restores a stored geometry or places the window fresh on its screen, and closeEvent
 * writes the geometry back into that same store.
 */
#include "app/app.h"

#include "ui/core/app_theme.h"
#include "ui/features/auth/login_view.h"
#include "ui/view_models/session_view_model.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vildo {

namespace {

const QString geometryKey = QStringLiteral("window/geometry");
constexpr int firstWidth = 1280;
constexpr int firstHeight = 800;

} // namespace

VildoApp::VildoApp(SessionViewModel& session, DesktopShell::Hooks shellHooks, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_shellHooks(std::move(shellHooks))
{
    setWindowTitle(QStringLiteral("Вилдо"));
    setWindowIcon(AppTheme::windowIcon());
    setMinimumSize(minimumWindowSize);
    resize(firstWidth, firstHeight);

    m_screens = new QStackedWidget(this);
    setCentralWidget(m_screens);

    m_progress = new QWidget(m_screens);
    m_progress->setObjectName(QStringLiteral("progressScreen"));
    auto* progressLayout = new QVBoxLayout(m_progress);
    auto* bar = new QProgressBar(m_progress);
    bar->setRange(0, 0); // busy, no figure
    bar->setTextVisible(false);
    bar->setMaximumWidth(240);
    progressLayout->addStretch();
    progressLayout->addWidget(bar, 0, Qt::AlignCenter);
    progressLayout->addStretch();
    m_screens->addWidget(m_progress);

    m_login = new LoginView(session, m_screens);
    m_screens->addWidget(m_login);

    connect(&m_session, &SessionViewModel::changed, this, &VildoApp::refresh);
    // Called once here so the first screen matches the session's state before any change signal
    // arrives.
    refresh();
}

VildoApp::Placement VildoApp::firstPlacement(const QRect& available)
{
    Placement placement;
    // A shop's till and pages want the whole screen, whatever its size; a fixed first size leaves most of a
    // large screen empty.
    placement.maximised = true;
    // Example: an available area of 1920 × 1080 gives 1728 × 972, centred on it; the minimum
    // window size sets the floor on small screens.
    const QSize size(std::max(minimumWindowSize.width(), available.width() * 9 / 10),
                     std::max(minimumWindowSize.height(), available.height() * 9 / 10));
    placement.geometry = QRect(QPoint(0, 0), size);
    placement.geometry.moveCenter(available.center());
    return placement;
}

void VildoApp::showPlaced(QSettings* store)
{
    // Kept so closeEvent writes to the same store; with a null store nothing is read or saved.
    m_placementStore = store;
    const QByteArray saved = store ? store->value(geometryKey).toByteArray() : QByteArray();
    // A saved place on a screen that is gone is moved onto one that exists.
    if (!saved.isEmpty() && restoreGeometry(saved)) {
        show();
        return;
    }
    // Falls back to the primary screen; with no screen at all the window keeps the size set in the
    // constructor.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        show();
        return;
    }
    const Placement placement = firstPlacement(screen->availableGeometry());
    setGeometry(placement.geometry);
    if (placement.maximised)
        showMaximized();
    else
        show();
}

void VildoApp::closeEvent(QCloseEvent* event)
{
    if (m_placementStore) {
        m_placementStore->setValue(geometryKey, saveGeometry());
        // sync writes the settings out at once instead of leaving them for later.
        m_placementStore->sync();
    }
    QMainWindow::closeEvent(event);
}

QWidget* VildoApp::currentScreen() const
{
    return m_screens->currentWidget();
}

void VildoApp::refresh()
{
    if (m_session.loading()) {
        m_screens->setCurrentWidget(m_progress);
        return;
    }
    if (!m_session.employee()) {
        if (m_shell) {
            m_screens->removeWidget(m_shell);
            // The shell is destroyed later from the event loop instead of at once, which stays
            // sound even if this refresh was reached from code inside the shell.
            m_shell->deleteLater();
            m_shell = nullptr;
        }
        m_screens->setCurrentWidget(m_login);
        m_login->reset();
        return;
    }
    if (!m_shell) {
        m_shell = new DesktopShell(m_session, m_shellHooks, m_screens);
        m_screens->addWidget(m_shell);
    } else {
        // An existing shell is rebuilt instead of replaced when the session changes while someone
        // is signed in.
        m_shell->rebuild();
    }
    m_screens->setCurrentWidget(m_shell);
}

} // namespace vildo
