/*
 * Joins the administration side to the shell. updateHooks turns the update state holder into the
 * plain callbacks the settings page uses, and defaultAdministrationHooks adds the first
 * administrator's PIN. registerAdministrationPages reloads the administration state on each
 * session change that has an employee, sets up the PIN-change prompt and registers the factory of
 * the settings page. After a restore, the logout and the success message are deferred to the next
 * turn of the event loop.
 */
#include "ui/features/settings/administration_pages.h"

#include "build_config.h"
#include "core/errors.h"
#include "ui/core/snack_bar.h"
#include "ui/features/employees/pin_change_dialog.h"
#include "ui/features/settings/settings_view.h"
#include "ui/view_models/administration_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/update_view_model.h"

#include <QDesktopServices>
#include <QTimer>

namespace vildo {

namespace {

// Every hook captures the raw pointer, so the UpdateViewModel must outlive whatever keeps these
// hooks.
UpdateHooks updateHooks(UpdateViewModel* updates)
{
    UpdateHooks hooks;
    hooks.statusText = [updates] { return updates->statusText(); };
    hooks.isChecking = [updates] { return updates->isChecking(); };
    hooks.isInstalling = [updates] { return updates->isInstalling(); };
    hooks.progress = [updates] { return updates->progress(); };
    hooks.latestVersion = [updates] {
        // The latest version is empty unless an update is available, while the release notes only
        // need the info to exist.
        return updates->updateAvailable() ? updates->info()->latestVersion : QString();
    };
    hooks.releaseNotes = [updates] { return updates->info() ? updates->info()->releaseNotes : QString(); };
    hooks.canInstall = [updates] { return updates->canInstall(); };
    hooks.offersDownload = [updates] { return updates->offersDownload(); };
    // The holder keeps its failure as a sentence; the page wants it thrown.
    hooks.check = [updates] {
        // check and install both throw UserError with the holder's sentence, so the page's own
        // error path can show it.
        updates->check();
        if (!updates->error().isEmpty())
            throw UserError(updates->error());
    };
    hooks.install = [updates] {
        updates->install();
        if (!updates->error().isEmpty())
            throw UserError(updates->error());
    };
    hooks.webPage = [updates] { return QUrl(updates->websiteUrl()); };
    // The receiver is the connection's context, so the callback stops once the receiver is
    // destroyed.
    hooks.watch = [updates](QObject* receiver, std::function<void()> onChange) {
        QObject::connect(updates, &UpdateViewModel::changed, receiver, std::move(onChange));
    };
    return hooks;
}

} // namespace

AdministrationHooks defaultAdministrationHooks(const QString& initialAdminPin, UpdateViewModel* updates)
{
    AdministrationHooks hooks;
    // An empty argument falls back to the PIN built into the application.
    hooks.initialAdminPin =
        initialAdminPin.isEmpty() ? QString::fromUtf8(build::initialAdminPin) : initialAdminPin;
    // Without an UpdateViewModel the updates hooks stay default-constructed.
    if (updates)
        hooks.updates = updateHooks(updates);
    return hooks;
}

void registerAdministrationPages(DesktopShell::Hooks& hooks, SessionViewModel& session,
                                 AdministrationViewModel& admin, PrintingService& printing,
                                 std::function<QWidget*()> window)
{
    // Before the shell reads the session, so the pages open on the employee's own data.
    QObject::connect(&session, &SessionViewModel::changed, &admin, [&session, &admin] {
        // Logging out also emits changed; the check skips the load while no employee is logged in.
        if (session.employee())
            admin.load();
    });
    promptPinChangeAfterLogin(session, admin, window);

    // The factory runs each time the shell builds the page, so the captured session, admin and
    // printing must outlive the shell's hooks.
    hooks.pages.insert(QStringLiteral("settings"),
                       [&admin, &session, &printing, window](QWidget* parent) -> QWidget* {
                           SettingsView::Services services;
                           services.listPrinters = [&printing] { return printing.listPrinters(); };
                           services.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
                           // A restored database may hold other employees and rights: everyone logs in
                           // again on it.
                           services.afterRestore = [&session, window](const QString& message) {
                               // singleShot(0) runs the logout after the restore's caller has
                               // returned, not inside it. With the session as context, it is
                               // dropped if the session is gone. window() is called only then, so
                               // the message goes to the window of that moment.
                               QTimer::singleShot(0, &session, [&session, window, message] {
                                   session.logout();
                                   showSuccess(window(), message);
                               });
                           };
                           return new SettingsView(admin, services, parent);
                       });
}

} // namespace vildo
