/*
 * Shows the program's version and update state on a settings card and lets the user check for and
 * install an update through the update hooks of the administration view model. Every hook is
 * optional, and a missing one falls back to a default text, hides a button or leaves a value
 * empty, so the card still builds when updates are unsupported. showState reads every hook again
 * and is the only place that sets texts, visibility and progress. It runs at construction, after
 * each check, after a failed install and on each change the watch hook reports.
 */
#include "ui/features/settings/update_card.h"

#include "build_config.h"
#include "core/errors.h"
#include "ui/core/app_theme.h"
#include "ui/core/icons.h"
#include "ui/core/snack_bar.h"
#include "ui/features/settings/settings_parts.h"
#include "ui/view_models/administration_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo {

using settings::button;
using settings::makeCard;
using settings::muted;

UpdateCard::UpdateCard(AdministrationViewModel& admin, std::function<bool(const QUrl&)> openUrl, QWidget* parent)
    : QFrame(parent), m_admin(admin), m_openUrl(std::move(openUrl))
{
    auto* chip = new QLabel(QStringLiteral("Версия ") + QString::fromLatin1(build::version));
    chip->setObjectName(QStringLiteral("versionChip"));
    AppTheme::setTone(chip, AppTheme::mutedTone);
    QVBoxLayout* body = makeCard(this, QStringLiteral("updatesCard"), QStringLiteral("Обновления программы"),
                                 QStringLiteral("system_update"), chip);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("updateStatus"));
    m_status->setWordWrap(true);
    m_notes = muted(QString());
    m_notes->setObjectName(QStringLiteral("updateNotes"));

    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("updateProgress"));
    m_progress->setTextVisible(false);
    m_progress->hide();

    m_checking = new QProgressBar;
    m_checking->setObjectName(QStringLiteral("updateChecking"));
    // A range of 0 to 0 makes the bar a busy indicator with no value; it only tells that a check
    // is running.
    m_checking->setRange(0, 0);
    m_checking->setTextVisible(false);
    m_checking->setFixedSize(48, 6);
    m_checking->hide();
    m_check = button(QStringLiteral("Проверить обновления"), QStringLiteral("checkUpdates"), true);
    connect(m_check, &QPushButton::clicked, this, &UpdateCard::check);
    m_install = button(QString(), QStringLiteral("installUpdate"));
    connect(m_install, &QPushButton::clicked, this, &UpdateCard::install);
    auto* site = button(QStringLiteral("Сайт Brenvik"), QStringLiteral("makerSite"), true);
    site->setIcon(materialIcon(QStringLiteral("open_in_new"), AppTheme::primary()));
    connect(site, &QPushButton::clicked, this, &UpdateCard::openSite);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(site);
    buttons->addStretch(1);
    buttons->addWidget(m_checking);
    buttons->addWidget(m_check);
    buttons->addWidget(m_install);

    body->addWidget(m_status);
    body->addWidget(m_notes);
    body->addWidget(m_progress);
    body->addLayout(buttons);
    // Without a watch hook the card refreshes only after its own check or a failed install.
    if (m_admin.hooks().updates.watch)
        m_admin.hooks().updates.watch(this, [this] { showState(); });
    showState();
}

// The check and the download wait on the network inside a local event loop: the window keeps painting, and
// the page may be gone by the time they return.
void UpdateCard::check()
{
    const UpdateHooks& hooks = m_admin.hooks().updates;
    // The QPointer becomes null if the card is destroyed while the hook waits, so nothing is
    // touched afterwards.
    const QPointer<UpdateCard> alive(this);
    try {
        // A missing check hook is reported through the same error path as a failed check.
        if (!hooks.check)
            throw UserError(QStringLiteral("Проверка обновлений недоступна в этой сборке"));
        hooks.check();
    } catch (const std::exception& error) {
        if (alive) {
            showState();
            showError(this, error);
        }
        return;
    }
    if (!alive)
        return;
    showState();
    // An empty latest version means nothing newer was found; otherwise the status text just set by
    // showState is repeated as the success message.
    const QString latest = hooks.latestVersion ? hooks.latestVersion() : QString();
    showSuccess(this, latest.isEmpty() ? QStringLiteral("Установлена актуальная версия") : m_status->text());
}

void UpdateCard::install()
{
    const QPointer<UpdateCard> alive(this);
    try {
        // Only a failure refreshes the card here; other changes of state reach it through the
        // watch hook, if there is one.
        m_admin.installUpdate();
    } catch (const std::exception& error) {
        if (alive) {
            showState();
            showError(this, error);
        }
    }
}

void UpdateCard::openSite()
{
    const UpdateHooks& hooks = m_admin.hooks().updates;
    const QUrl url = hooks.webPage ? hooks.webPage() : QUrl();
    // Only a valid https address is passed on; a missing webPage hook yields an empty, invalid
    // URL, and that, a missing opener and a refused open all end in the same error.
    const bool opened =
        url.isValid() && url.scheme() == QLatin1String("https") && m_openUrl && m_openUrl(url);
    if (!opened)
        showError(this, QStringLiteral("Не удалось открыть сайт Brenvik"));
}

void UpdateCard::showState()
{
    const UpdateHooks& hooks = m_admin.hooks().updates;
    m_status->setText(hooks.statusText
                                ? hooks.statusText()
                                : QStringLiteral("Проверка обновлений недоступна в этой сборке"));
    const QString latest = hooks.latestVersion ? hooks.latestVersion() : QString();
    const QString notes = hooks.releaseNotes ? hooks.releaseNotes() : QString();
    m_notes->setText(notes);
    // The notes are shown only when a newer version is known and it has notes.
    m_notes->setVisible(!latest.isEmpty() && !notes.isEmpty());
    m_install->setText(QStringLiteral("Обновить до ") + latest);
    // A missing offersDownload hook counts as true, while a missing canInstall hook hides the
    // install button.
    const bool offersDownload = !hooks.offersDownload || hooks.offersDownload();
    m_install->setVisible(offersDownload && hooks.canInstall && hooks.canInstall());
    m_check->setVisible(offersDownload);

    const bool checking = hooks.isChecking && hooks.isChecking();
    const bool installing = hooks.isInstalling && hooks.isInstalling();
    const double progress = installing && hooks.progress ? hooks.progress() : 0;
    m_checking->setVisible(checking);
    // Checking is blocked while either a check or an install runs; installing is blocked only
    // while one runs.
    m_check->setEnabled(!checking && !installing);
    m_install->setEnabled(!installing);
    m_progress->setVisible(installing);
    // Indeterminate until the first bytes arrive.
    if (progress > 0) {
        // Progress is a fraction scaled to a thousand steps: 0.4237 becomes qRound(423.7) = 424,
        // and values outside 0 to 1 are clamped first.
        m_progress->setRange(0, 1000);
        m_progress->setValue(qRound(qBound(0.0, progress, 1.0) * 1000));
    } else {
        // With no progress yet, or when not installing, the bar falls back to a busy indicator.
        m_progress->setRange(0, 0);
    }
}

} // namespace vildo
