#pragma once
// Screens layer: «Где хранится база магазина», asked at start-up.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vildo {

class StartupChoiceViewModel;

// The file of this computer, or the shop's server with its address; «Продолжить» remembers the choice and
// emits chosen(). The password field starts empty whatever is remembered.
class StartupChoiceView : public QWidget
{
    Q_OBJECT

public:
    explicit StartupChoiceView(StartupChoiceViewModel& state, QWidget* parent = nullptr);

signals:
    void chosen();

private:
    void render();
    void submit();

    StartupChoiceViewModel& m_state;
    QLabel* m_problem = nullptr;
    QRadioButton* m_file = nullptr;
    QRadioButton* m_server = nullptr;
    QWidget* m_serverFields = nullptr;
    QLineEdit* m_host = nullptr;
    QSpinBox* m_port = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_continue = nullptr;
};

} // namespace vildo
