#pragma once
// Screens layer: the settings card of the automatic backups: how old the newest copy is, and the second
// folder that receives each checked copy, with what is wrong with it in plain words.

#include <QFrame>

class QLabel;
class QLineEdit;

namespace vildo {

class AdministrationViewModel;

class BackupCard : public QFrame
{
    Q_OBJECT

public:
    explicit BackupCard(AdministrationViewModel& admin, QWidget* parent = nullptr);

    // Asks for the folder through the dialogs seam and saves it.
    void chooseFolder();
    void save();
    void showState();

private:
    AdministrationViewModel& m_admin;
    QLabel* m_age = nullptr;
    QLineEdit* m_folder = nullptr;
    QLabel* m_secondPlace = nullptr;
};

} // namespace vildo
