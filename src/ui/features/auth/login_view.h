#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace vildo {

class SessionViewModel;

// The PIN card. A failed attempt empties the field, keeps the focus in it and shows why.
class LoginView : public QWidget
{
    Q_OBJECT

public:
    explicit LoginView(SessionViewModel& session, QWidget* parent = nullptr);

    QLineEdit* pinField() const { return m_pin; }
    // Clears the field and puts the focus in it, as when the screen opens.
    void reset();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void submit();

    SessionViewModel& m_session;
    QLineEdit* m_pin = nullptr;
    QPushButton* m_button = nullptr;
};

} // namespace vildo
