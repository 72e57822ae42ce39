#include "ui/features/settings/administration_pages.h"

#include "build_config.h"
#include "ui/core/widgets.h"
#include "ui/features/employees/employees_view.h"
#include "ui/features/employees/pin_change_dialog.h"
#include "ui/features/settings/settings_view.h"
#include "ui/view_models/administration_view_model.h"
#include "ui/view_models/session_view_model.h"

#include <QDesktopServices>
#include <QTimer>

namespace vildo {

AdministrationHooks defaultAdministrationHooks(const QString& initialAdminPin)
{
    AdministrationHooks hooks;
    hooks.initialAdminPin =
        initialAdminPin.isEmpty() ? QString::fromUtf8(build::initialAdminPin) : initialAdminPin;
    return hooks;
}

void registerAdministrationPages(DesktopShell::Hooks& hooks, SessionViewModel& session,
                                 AdministrationViewModel& admin, std::function<QWidget*()> window)
{
    // Before the shell reads the session, so the pages open on the employee's own data.
    QObject::connect(&session, &SessionViewModel::changed, &admin, [&session, &admin] {
        if (session.employee())
            admin.load();
    });
    promptPinChangeAfterLogin(session, admin, window);

    hooks.pages.insert(QStringLiteral("employees"),
                       [&admin](QWidget* parent) -> QWidget* { return new EmployeesView(admin, parent); });
    hooks.pages.insert(QStringLiteral("settings"), [&admin, &session, window](QWidget* parent) -> QWidget* {
        SettingsView::Services services;
        services.listPrinters = [] { return PrintingService().listPrinters(); };
        services.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
        // A restored database may hold other employees and rights: everyone logs in again on it.
        services.afterRestore = [&session, window](const QString& message) {
            QTimer::singleShot(0, &session, [&session, window, message] {
                session.logout();
                showSuccess(window(), message);
            });
        };
        return new SettingsView(admin, services, parent);
    });
}

} // namespace vildo
