#pragma once
// State layer: what the settings page needs from the report mail and update services. Those services
// plug in here at start-up; until they do, the page says that the feature is not available.

#include "domain/reports/report_section.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QObject;

namespace vildo {

struct ReportMailHooks
{
    // Sends the report of the local days from..to with these sections at once; a failure is thrown as
    // the sentence the user sees.
    std::function<void(const QDate& from, const QDate& to, const QList<ReportSection>& sections)> sendNow;
    // A short trial letter the way the settings name; fails like sendNow.
    std::function<void()> sendTest;
};

struct UpdateHooks
{
    std::function<QString()> statusText;
    std::function<bool()> isChecking;
    std::function<bool()> isInstalling;
    // 0..1 while installing.
    std::function<double()> progress;
    // Calls onChange, in receiver's lifetime, whenever the update state changes.
    std::function<void(QObject* receiver, std::function<void()> onChange)> watch;
    // The newer version known, or empty.
    std::function<QString()> latestVersion;
    std::function<QString()> releaseNotes;
    std::function<bool()> canInstall;
    // False where the system's packages bring new versions: no check and no download are offered.
    std::function<bool()> offersDownload;
    // Both throw their failure as a sentence.
    std::function<void()> check;
    std::function<void()> install;
    // The page of the last update information, or the program's own page.
    std::function<QUrl()> webPage;
};

struct AdministrationHooks
{
    ReportMailHooks reportMail;
    UpdateHooks updates;
    // The PIN the first administrator is given; whoever still logs in with it is asked to change it.
    QString initialAdminPin;
};

} // namespace vildo
