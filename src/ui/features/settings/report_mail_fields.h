#pragma once
// Screens layer: how the report letters leave, on the report card: the way, the service's key or the
// owner's mailbox, and whether letters can go that way now.

#include "ui/view_models/report_schedule_form.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace vildo {

class ReportMailFields : public QWidget
{
    Q_OBJECT

public:
    explicit ReportMailFields(QWidget* parent = nullptr);

    // Shows the form's way and mailbox; the secret fields are emptied, their hints say whether one is kept.
    void showForm(const ReportScheduleForm& form);
    // The way, the mailbox and any newly typed secret into the form.
    void applyTo(ReportScheduleForm& form) const;
    // Whether the last letter failed: a complete mailbox is then not called connected.
    void setLastFailed(bool failed);

signals:
    void edited();

private:
    void showState();

    ReportScheduleForm m_shown;
    bool m_lastFailed = false;
    QComboBox* m_way;
    QWidget* m_serviceBox;
    QLineEdit* m_token;
    QWidget* m_smtpBox;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QComboBox* m_security;
    QLineEdit* m_login;
    QLineEdit* m_password;
    QLineEdit* m_sender;
    QLabel* m_stateIcon;
    QLabel* m_state;
};

} // namespace vildo
