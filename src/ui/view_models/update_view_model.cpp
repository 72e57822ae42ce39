/*
 * Drives the settings screen's update section over UpdateService. check asks the service for
 * update information, and install downloads the update and hands over to the install script while
 * reporting progress. A timer repeats the checks until one finds a newer version. The constructor
 * takes the previous run's install result once, and every change of the flags is followed by
 * changed(), which statusText turns into one line.
 */
#include "ui/view_models/update_view_model.h"

#include "core/errors.h"

#include <cmath>

namespace vildo {

namespace {

const QString installFailed = QStringLiteral("Обновление не установилось, программа осталась прежней версии");

} // namespace

UpdateViewModel::UpdateViewModel(UpdateService& service, QObject* parent, int intervalMs)
    : QObject(parent), m_service(service)
{
    m_timer.setInterval(intervalMs);
    // Once an update is known the timer stops instead of checking again; the first timed check
    // comes only after a full interval.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (updateAvailable())
            m_timer.stop();
        else
            check();
    });
    if (const auto result = m_service.takeInstallResult()) {
        if (result->succeeded)
            m_installedVersion = result->version;
        else
            m_installFailure = installFailed;
    }
}

QString UpdateViewModel::statusText() const
{
    // The order sets precedence: checking and downloading outrank errors, a new error hides an
    // earlier install failure, and a freshly installed version shows only while no newer one is
    // known.
    if (!offersDownload())
        return updatesComeWithTheSystemText();
    if (m_checking)
        return QStringLiteral("Проверяем обновления…");
    if (m_installing)
        return downloadText(m_progress);
    if (!m_error.isEmpty())
        return m_error;
    if (!m_installFailure.isEmpty())
        return m_installFailure;
    const bool newer = m_info && m_info->updateAvailable();
    if (!newer && !m_installedVersion.isEmpty())
        return QStringLiteral("Установлено обновление до версии %1").arg(m_installedVersion);
    if (!m_hasChecked)
        return QStringLiteral("Обновления ещё не проверялись");
    if (!newer)
        return QStringLiteral("Установлена актуальная версия");
    if (m_info->canInstall())
        return QStringLiteral("Доступна версия %1").arg(m_info->latestVersion);
    return QStringLiteral("Версия %1 готовится к публикации").arg(m_info->latestVersion);
}

QString UpdateViewModel::downloadText(double progress)
{
    // Example: a progress of 0.004 rounds to 0 percent and shows the plain message; 0.125 is 12.5,
    // which rounds to 13.
    const auto percent = static_cast<qint64>(std::round(progress * 100));
    if (percent < 1)
        return QStringLiteral("Скачивание обновления…");
    return QStringLiteral("Скачивание: %1%").arg(percent);
}

void UpdateViewModel::check()
{
    if (m_checking || m_installing || !offersDownload())
        return;
    m_checking = true;
    m_error.clear();
    // Emitted before the blocking call so the screen can show the checking text; on a failure
    // m_info keeps its previous value, yet m_hasChecked still becomes true.
    emit changed();
    try {
        m_info = m_service.checkForUpdates();
    } catch (const UserError& e) {
        m_error = e.message();
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
    }
    m_hasChecked = true;
    m_checking = false;
    emit changed();
}

void UpdateViewModel::install()
{
    if (!canInstall() || m_installing || m_checking)
        return;
    m_installing = true;
    m_progress = 0;
    m_error.clear();
    m_installFailure.clear();
    emit changed();
    try {
        // Each progress report stores the fraction and announces it, so statusText shows it
        // through downloadText.
        m_service.installAndRestart(*m_info, [this](double value) {
            m_progress = value;
            emit changed();
        });
        // The platform ends the program after starting the script; in tests it returns here.
        return;
    } catch (const UserError& e) {
        m_error = e.message();
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
    }
    // Reached only on a failure: the flag is reset so install can be tried again.
    m_installing = false;
    emit changed();
}

void UpdateViewModel::startPeriodicCheck()
{
    // Stopping first makes a repeated call restart the interval; where system packages bring
    // updates, the timer stays off.
    m_timer.stop();
    if (!offersDownload())
        return;
    m_timer.start();
}

void UpdateViewModel::dispose()
{
    m_timer.stop();
    m_service.dispose();
}

} // namespace vildo
