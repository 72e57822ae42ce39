/*
 * Adds a "reports" page factory to the shell hooks; each page it builds is a ReportsView over the
 * referenced view model.
 */
#include "ui/features/reports/report_pages.h"

namespace vildo {

void registerReportPages(DesktopShell::Hooks& hooks, ReportsViewModel& reports, ReportsView::Hooks reportsHooks)
{
    hooks.pages.insert(QStringLiteral("reports"), [&reports, reportsHooks](QWidget* parent) -> QWidget* {
        return new ReportsView(reports, reportsHooks, parent);
    });
}

} // namespace vildo
