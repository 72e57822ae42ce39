#pragma once
// Screens layer: the backups with their checks, and the restore of one of them.

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace vildo {

class AdministrationViewModel;
class BackupListModel;

// The restore runs on a worker thread behind a progress bar, so the window keeps drawing; nothing else
// can be done meanwhile, since the dialog is modal.
class BackupsDialog : public QDialog
{
    Q_OBJECT

public:
    // afterRestore runs once a copy is live: the program starts the session again on it.
    BackupsDialog(AdministrationViewModel& admin, std::function<void(const QString& message)> afterRestore,
                  QWidget* parent = nullptr);

    QTableView* list() const { return m_list; }
    QLineEdit* confirmField() const { return m_confirm; }
    QPushButton* restoreButton() const { return m_restore; }
    QLabel* chosenFileLine() const { return m_chosenLine; }
    // A row of the list.
    void choose(const QString& path);
    // Any file, asked for through the dialogs seam: a copy on a stick or one another computer made. It goes
    // through the same checks and safety copy as a row of the list.
    void chooseFile();
    void verifyChosen();
    void restoreChosen();

private:
    QString chosenPath() const;
    void updateButtons();

    AdministrationViewModel& m_admin;
    std::function<void(const QString&)> m_afterRestore;
    BackupListModel* m_model;
    QTableView* m_list;
    QLabel* m_empty;
    QLabel* m_live;
    QLineEdit* m_confirm;
    QPushButton* m_verify;
    QPushButton* m_restore;
    QPushButton* m_cancel;
    QProgressBar* m_progress;
    QPushButton* m_chooseFile;
    QLabel* m_chosenLine;
    QString m_chosenFile; // empty while a row of the list is the choice
};

} // namespace vildo
