#pragma once
// State holders layer: the update check and install as the settings screen shows them.

#include "data/services/update_service.h"

#include <QObject>
#include <QTimer>

#include <optional>

namespace vildo {

class UpdateViewModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultIntervalMs = 6 * 60 * 60 * 1000;

    // Reads what the install script of the previous run left behind.
    explicit UpdateViewModel(UpdateService& service, QObject* parent = nullptr,
                             int intervalMs = defaultIntervalMs);

    const std::optional<AppUpdateInfo>& info() const { return m_info; }
    bool isChecking() const { return m_checking; }
    bool isInstalling() const { return m_installing; }
    bool hasChecked() const { return m_hasChecked; }
    double progress() const { return m_progress; }
    QString error() const { return m_error; }
    // A failed install of the previous run; kept until the next install attempt.
    QString installFailure() const { return m_installFailure; }
    // The version the previous run installed, empty when it installed none.
    QString installedVersion() const { return m_installedVersion; }
    bool updateAvailable() const { return m_info && m_info->updateAvailable(); }
    bool canInstall() const { return offersDownload() && m_info && m_info->canInstall(); }
    // False where the system's packages bring new versions: nothing is checked, the page offers no download.
    bool offersDownload() const { return !m_service.config().systemPackages; }
    QString statusText() const;
    // The page of the last update information, or the program's own page.
    QString websiteUrl() const { return m_info ? m_info->websiteUrl : m_service.config().websiteUrl; }
    // The status line while downloading: the rounded percentage, halves away from zero.
    static QString downloadText(double progress);
    bool periodicCheckRunning() const { return m_timer.isActive(); }

    void check();
    void install();
    void startPeriodicCheck();
    void dispose();

signals:
    void changed();

private:
    UpdateService& m_service;
    QTimer m_timer;
    std::optional<AppUpdateInfo> m_info;
    bool m_checking = false;
    bool m_installing = false;
    bool m_hasChecked = false;
    double m_progress = 0;
    QString m_error;
    QString m_installFailure;
    QString m_installedVersion;
};

} // namespace vildo
