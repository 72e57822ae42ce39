/*
 * Lets an administrator pick a backup, either a row from BackupListModel or a file from disk,
 * verify it, and restore the database from it after typing a confirmation word. chosenPath is the
 * single source of the current choice. updateButtons works out every visible and enabled state
 * again from it and from the confirmation field, and each change of selection, file, text or model
 * reset calls it. restoreChosen runs the restore on a worker thread while a local event loop keeps
 * the window drawing, then reloads the view model. On failure it reports the error and re-enables
 * the dialog; on success it accepts the dialog and passes the result message to the afterRestore
 * callback.
 */
#include "ui/features/admin/backups_dialog.h"

#include "core/errors.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/administration_view_model.h"
#include "ui/view_models/backup_list_model.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <exception>

namespace vildo {

namespace {

// updateButtons compares the typed text with this word after trimming and upper-casing it.
const QString confirmWord = QStringLiteral("ВОССТАНОВИТЬ");

} // namespace

BackupsDialog::BackupsDialog(AdministrationViewModel& admin, std::function<void(const QString&)> afterRestore,
                             QWidget* parent)
    : QDialog(parent), m_admin(admin), m_afterRestore(std::move(afterRestore)),
      m_model(new BackupListModel(admin, this))
{
    setObjectName(QStringLiteral("backupsDialog"));
    setWindowTitle(QStringLiteral("Восстановление из резервной копии"));
    resize(720, 520);

    auto* title = new QLabel(windowTitle());
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);

    auto* warning = new QFrame;
    warning->setProperty("card", true);
    auto* warningLayout = new QVBoxLayout(warning);
    auto* warningText = new QLabel(QStringLiteral(
        "Всё, что записано после выбранной копии, будет потеряно: продажи, документы, платежи. "
        "Перед заменой программа сделает копию текущей базы — из неё можно будет вернуться."));
    warningText->setWordWrap(true);
    AppTheme::setTone(warningText, AppTheme::errorTone);
    warningLayout->addWidget(warningText);

    m_live = new QLabel(m_admin.liveCopyLine());
    m_live->setObjectName(QStringLiteral("liveCopyLine"));
    // The line is hidden when the view model has nothing to report about the live copy.
    m_live->setVisible(!m_live->text().isEmpty());
    AppTheme::setTone(m_live, AppTheme::mutedTone);

    m_list = new QTableView;
    m_list->setObjectName(QStringLiteral("backupList"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(BackupListModel::nameColumn, QHeaderView::Stretch);
    m_list->horizontalHeader()->setSectionResizeMode(BackupListModel::ageColumn,
                                                     QHeaderView::ResizeToContents);
    m_list->horizontalHeader()->setSectionResizeMode(BackupListModel::sizeColumn,
                                                     QHeaderView::ResizeToContents);
    m_list->horizontalHeader()->setSectionResizeMode(BackupListModel::checkColumn,
                                                     QHeaderView::ResizeToContents);
    m_list->setMinimumHeight(240);
    m_empty =
        new QLabel(QStringLiteral("Копий в папке данных пока нет. Создайте копию в настройках или выберите "
                                  "файл копии."));
    m_empty->setObjectName(QStringLiteral("noBackups"));
    m_empty->setAlignment(Qt::AlignCenter);

    m_confirm = new QLineEdit;
    m_confirm->setObjectName(QStringLiteral("restoreConfirm"));
    m_confirm->setPlaceholderText(QStringLiteral("Введите слово ВОССТАНОВИТЬ для подтверждения"));

    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("restoreProgress"));
    // A 0..0 range makes the bar show busy activity without a percentage, since the restore
    // reports no progress.
    m_progress->setRange(0, 0);
    m_progress->hide();

    m_chosenLine = new QLabel;
    m_chosenLine->setObjectName(QStringLiteral("chosenBackupFile"));
    m_chosenLine->setWordWrap(true);
    m_chosenLine->hide();

    auto* buttons = new QDialogButtonBox;
    m_chooseFile = buttons->addButton(QStringLiteral("Выбрать файл…"), QDialogButtonBox::ActionRole);
    m_chooseFile->setObjectName(QStringLiteral("chooseBackupFile"));
    m_chooseFile->setFlat(true);
    connect(m_chooseFile, &QPushButton::clicked, this, &BackupsDialog::chooseFile);
    m_verify = buttons->addButton(QStringLiteral("Проверить"), QDialogButtonBox::ActionRole);
    m_verify->setObjectName(QStringLiteral("verifyBackupButton"));
    m_verify->setFlat(true);
    m_cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    m_cancel->setFlat(true);
    m_restore = buttons->addButton(QStringLiteral("Восстановить"), QDialogButtonBox::AcceptRole);
    m_restore->setObjectName(QStringLiteral("restoreButton"));
    m_restore->setProperty("danger", true);
    connect(m_verify, &QPushButton::clicked, this, &BackupsDialog::verifyChosen);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_restore, &QPushButton::clicked, this, &BackupsDialog::restoreChosen);
    connect(m_confirm, &QLineEdit::textChanged, this, &BackupsDialog::updateButtons);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // A row of the list takes the place of a file chosen before.
        if (!m_list->selectionModel()->selectedRows().isEmpty())
            m_chosenFile.clear();
        updateButtons();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &BackupsDialog::updateButtons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(warning);
    layout->addWidget(m_live);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_empty);
    layout->addWidget(m_chosenLine);
    layout->addWidget(m_confirm);
    layout->addWidget(m_progress);
    layout->addWidget(buttons);
    updateButtons();
}

QString BackupsDialog::chosenPath() const
{
    // A file chosen from disk wins over any row. A row is used only while no file is set, and with
    // neither the result is empty.
    if (!m_chosenFile.isEmpty())
        return m_chosenFile;
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? QString() : m_model->entry(rows.first().row()).file.path;
}

void BackupsDialog::choose(const QString& path)
{
    const int row = m_model->rowOf(path);
    if (row >= 0)
        m_list->selectRow(row);
}

void BackupsDialog::chooseFile()
{
    const QString path = Dialogs::chooseOpenFile(this, QStringLiteral("Файл резервной копии"),
                                                 QStringLiteral("Резервные копии (*.db);;Все файлы (*)"));
    if (path.isEmpty())
        return;
    // Clearing the selection first means the table shows no row as chosen next to the file. The
    // selection handler leaves m_chosenFile alone when nothing is selected.
    m_list->clearSelection();
    m_chosenFile = path;
    updateButtons();
    // A file picked from disk is verified at once, so a broken file is reported before the user
    // types the confirmation.
    verifyChosen();
}

void BackupsDialog::updateButtons()
{
    const bool any = m_model->rowCount() > 0;
    m_list->setVisible(any);
    m_empty->setVisible(!any);
    const bool chosen = !chosenPath().isEmpty();
    // The label always shows the picked file, not the list row, and is hidden once that file is
    // cleared.
    m_chosenLine->setText(QStringLiteral("Выбран файл: ") + QDir::toNativeSeparators(m_chosenFile));
    m_chosenLine->setVisible(!m_chosenFile.isEmpty());
    m_confirm->setVisible(chosen);
    m_verify->setEnabled(chosen);
    // Only an exact match of the word after trimming and upper-casing enables restore: "
    // восстановить " passes, "ВОССТАНОВИ" does not.
    m_restore->setEnabled(chosen && m_confirm->text().trimmed().toUpper() == confirmWord);
}

void BackupsDialog::verifyChosen()
{
    const QString path = chosenPath();
    if (path.isEmpty())
        return;
    try {
        m_admin.verifyBackup(path);
        showSuccess(this, QStringLiteral("Копия в порядке: ") + QFileInfo(path).fileName());
    } catch (const std::exception& error) {
        showError(this, error);
    }
    // A list entry is selected again by its path through rowOf, so the choice stays on the same
    // backup. A path not in the model (row -1) leaves the selection as it is.
    if (m_chosenFile.isEmpty())
        choose(path);
}

void BackupsDialog::restoreChosen()
{
    const QString path = chosenPath();
    // The enabled check repeats updateButtons' rule, so a call that skips the button still needs a
    // confirmed choice.
    if (path.isEmpty() || !m_restore->isEnabled())
        return;
    m_progress->show();
    for (QWidget* w : {static_cast<QWidget*>(m_restore), static_cast<QWidget*>(m_verify),
                       static_cast<QWidget*>(m_cancel), static_cast<QWidget*>(m_list),
                       static_cast<QWidget*>(m_confirm), static_cast<QWidget*>(m_chooseFile)})
        w->setEnabled(false);

    // The copy, the checks and the migrations run off the window's thread; the window keeps drawing.
    RestoreReport report;
    std::exception_ptr failure;
    QEventLoop wait;
    // The lambda captures report, failure and path by reference. They outlive the thread because
    // worker->wait below returns only after it has ended.
    QThread* worker = QThread::create([&] {
        try {
            report = m_admin.restoreBackup(path);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Connected before start, so the finish always reaches the loop and exec cannot wait forever.
    connect(worker, &QThread::finished, &wait, &QEventLoop::quit);
    // Nobody may read the database while its file is replaced: listeners hear of it afterwards, here.
    m_admin.blockSignals(true);
    worker->start();
    // User input is excluded, so nothing on screen can be clicked while the file is being
    // replaced. Painting still goes on.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    // Signals come back only after the thread is over, and load below then tells the listeners
    // about the restored data.
    m_admin.blockSignals(false);
    m_progress->hide();
    try {
        m_admin.load();
    } catch (const std::exception& error) {
        // A failure of the restore itself is kept in preference to a later load error. A load
        // error alone is wrapped as a UserError so it reaches the user as a message.
        if (!failure)
            failure = std::make_exception_ptr(UserError(QString::fromUtf8(error.what())));
    }

    if (failure) {
        m_cancel->setEnabled(true);
        m_chooseFile->setEnabled(true);
        m_list->setEnabled(true);
        m_confirm->setEnabled(true);
        // Restore and verify were left off above because updateButtons sets them from the current
        // choice and confirmation text.
        updateButtons();
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            showError(this, error);
        }
        return;
    }
    const QString message =
        report.sourceVersion < report.finalVersion
            ? QStringLiteral("База восстановлена и обновлена до текущей версии. Копия прежней базы: ") +
                  report.safetyCopyPath
            : QStringLiteral("База восстановлена. Копия прежней: ") + report.safetyCopyPath;
    // The dialog is closed before the callback runs, so the callback deals with the application
    // and not with this dialog.
    accept();
    if (m_afterRestore)
        m_afterRestore(message);
}

} // namespace vildo
