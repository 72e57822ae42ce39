#pragma once
// Screens layer: how the settings page joins the shell.

#include "ui/features/shell/desktop_shell.h"
#include "ui/view_models/administration_hooks.h"

#include <functional>

namespace vildo {

class AdministrationViewModel;
class PrintingService;
class SessionViewModel;
class UpdateViewModel;

// The hooks of this build: the first administrator's PIN (the build's own when empty) and, when given, the
// update state the settings page shows and drives. The report mail service fills in its part once it exists.
AdministrationHooks defaultAdministrationHooks(const QString& initialAdminPin,
                                               UpdateViewModel* updates = nullptr);

// Registers "settings", reloads the administration state at every log-in, asks an
// administrator with the first PIN to change it, and after a restore starts the session again. The settings
// page lists the printers of the application's one printing service.
void registerAdministrationPages(DesktopShell::Hooks& hooks, SessionViewModel& session,
                                 AdministrationViewModel& admin, PrintingService& printing,
                                 std::function<QWidget*()> window);

} // namespace vildo
