/*
 * The settings card for the automatic backups: the age of the newest good copy, the second folder,
 * and a line on the state of that place. showState reads everything again from
 * AdministrationViewModel. It runs when the card is built, after every save and on each changed
 * signal. Choosing a folder ends in save, which reports the result in a snack bar and then
 * refreshes the card.
 */
#include "ui/features/settings/backup_card.h"

#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/core/snack_bar.h"
#include "ui/features/settings/settings_parts.h"
#include "ui/view_models/administration_view_model.h"
#include "ui/view_models/backup_status_lines.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo {

using settings::button;
using settings::labelled;
using settings::makeCard;
using settings::muted;

BackupCard::BackupCard(AdministrationViewModel& admin, QWidget* parent) : QFrame(parent), m_admin(admin)
{
    QVBoxLayout* body = makeCard(this, QStringLiteral("backupCard"),
                                 QStringLiteral("Автоматические резервные копии"), QStringLiteral("backup"));
    m_age = new QLabel;
    m_age->setObjectName(QStringLiteral("backupAge"));
    body->addWidget(m_age);
    body->addWidget(muted(QStringLiteral("Копия делается сама при первом запуске за день и после закрытия "
                                         "каждой смены и проверяется перед тем, "
                                         "как попасть в список. Хранятся 7 ежедневных, 4 еженедельных и 12 "
                                         "ежемесячных копий; сделанные вручную "
                                         "и перед обновлением не удаляются.")));

    m_folder = new QLineEdit;
    m_folder->setObjectName(QStringLiteral("secondFolder"));
    m_folder->setPlaceholderText(QStringLiteral("Другой диск, флешка или сетевая папка"));
    auto* choose = button(QStringLiteral("Выбрать…"), QStringLiteral("chooseSecondFolder"), true);
    connect(choose, &QPushButton::clicked, this, &BackupCard::chooseFolder);
    auto* saveButton = button(QStringLiteral("Сохранить"), QStringLiteral("saveBackupSettings"));
    connect(saveButton, &QPushButton::clicked, this, &BackupCard::save);
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(m_folder, 1);
    rowLayout->addWidget(choose);
    rowLayout->addWidget(saveButton);
    body->addWidget(labelled(QStringLiteral("Папка для второй копии"), row));

    m_secondPlace = new QLabel;
    m_secondPlace->setObjectName(QStringLiteral("secondPlaceLine"));
    m_secondPlace->setWordWrap(true);
    body->addWidget(m_secondPlace);

    connect(&m_admin, &AdministrationViewModel::changed, this, &BackupCard::showState);
    showState();
}

void BackupCard::chooseFolder()
{
    const QString folder = Dialogs::chooseFolder(this, QStringLiteral("Папка для второй копии"));
    // A cancelled dialog gives an empty string and leaves both the field and the stored setting as
    // they were.
    if (folder.isEmpty())
        return;
    // Shown with native separators; save converts them back, so the stored path uses "/".
    m_folder->setText(QDir::toNativeSeparators(folder));
    save();
}

void BackupCard::save()
{
    try {
        // The text is trimmed first, and a cleared field is saved as an empty second folder.
        m_admin.saveBackupSettings({.secondFolder = QDir::fromNativeSeparators(m_folder->text().trimmed())});
        showSuccess(this, QStringLiteral("Папка для второй копии сохранена"));
    } catch (const std::exception& error) {
        showError(this, error);
    }
    // Also runs after a failure, so the field goes back to the stored folder and the refused text
    // is dropped.
    showState();
}

void BackupCard::showState()
{
    BackupStatus status;
    try {
        // If either read throws, the age line shows the error text, and the folder and the
        // second-place line keep what they showed before.
        status = m_admin.backupStatus();
        m_folder->setText(QDir::toNativeSeparators(m_admin.backupSettings().secondFolder));
    } catch (const std::exception& error) {
        m_age->setText(QString::fromUtf8(error.what()));
        return;
    }
    // The age is measured against the holder's now(), not the system clock.
    const BackupAgeLine age = backupAgeLine(status.newestGood, m_admin.now());
    m_age->setText(age.text);
    // A stale newest copy gets the warning tone; otherwise nullptr clears any tone set earlier.
    AppTheme::setTone(m_age, age.stale ? AppTheme::warningTone : nullptr);
    m_secondPlace->setText(secondPlaceLine(status.secondPlace));
    // A second place that is not well shows in the error tone, a working one in the muted tone.
    AppTheme::setTone(m_secondPlace,
                      secondPlaceWell(status.secondPlace) ? AppTheme::mutedTone : AppTheme::errorTone);
}

} // namespace vildo
