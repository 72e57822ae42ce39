#pragma once
// Screens layer: the settings card of the program's updates, for administrators.

#include <QFrame>
#include <QUrl>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vildo {

class AdministrationViewModel;

// The version, the state of the update with its progress, checking and installing; the window keeps working
// while the check and the download wait on the network.
class UpdateCard : public QFrame
{
    Q_OBJECT

public:
    // `openUrl` opens an https address in the browser; false when it could not.
    UpdateCard(AdministrationViewModel& admin, std::function<bool(const QUrl&)> openUrl,
               QWidget* parent = nullptr);

private:
    void showState();
    void check();
    void install();
    void openSite();

    AdministrationViewModel& m_admin;
    std::function<bool(const QUrl&)> m_openUrl;
    QLabel* m_status = nullptr;
    QLabel* m_notes = nullptr;
    QProgressBar* m_progress = nullptr;
    QProgressBar* m_checking = nullptr;
    QPushButton* m_check = nullptr;
    QPushButton* m_install = nullptr;
};

} // namespace vildo
