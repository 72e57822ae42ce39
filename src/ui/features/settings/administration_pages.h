#pragma once
// Screens layer: how the employees and settings pages join the shell.

#include "ui/features/shell/desktop_shell.h"
#include "ui/view_models/administration_hooks.h"

#include <functional>

namespace vildo {

class AdministrationViewModel;
class SessionViewModel;

// The hooks of this build: the first administrator's PIN (the build's own when empty). The report mail and
// update services fill in their parts here once they exist.
AdministrationHooks defaultAdministrationHooks(const QString& initialAdminPin);

// Registers "employees" and "settings", reloads the administration state at every log-in, asks an
// administrator with the first PIN to change it, and after a restore starts the session again.
void registerAdministrationPages(DesktopShell::Hooks& hooks, SessionViewModel& session,
                                 AdministrationViewModel& admin, std::function<QWidget*()> window);

} // namespace vildo
