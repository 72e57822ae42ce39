#include "app/app.h"

#include "ui/features/auth/login_view.h"
#include "ui/view_models/session_view_model.h"

#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vildo {

VildoApp::VildoApp(SessionViewModel& session, DesktopShell::Hooks shellHooks, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_shellHooks(std::move(shellHooks))
{
    setWindowTitle(QStringLiteral("Вилдо"));
    resize(1280, 800);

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
    refresh();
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
        m_shell->rebuild();
    }
    m_screens->setCurrentWidget(m_shell);
}

} // namespace vildo
