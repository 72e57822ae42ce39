#pragma once
// Screens layer: the settings card of the report sent by e-mail.

#include "ui/view_models/report_schedule_form.h"

#include <QFrame>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace vildo {

class AdministrationViewModel;
class FlowLayout;
class ReportMailFields;

class ReportScheduleCard : public QFrame
{
    Q_OBJECT

public:
    explicit ReportScheduleCard(AdministrationViewModel& admin, QWidget* parent = nullptr);

    const ReportScheduleForm& form() const { return m_form; }
    void addTime(const QTime& time);
    void save();
    void sendNow();
    // Saves, then sends a trial letter the chosen way.
    void testMail();

private:
    ReportScheduleForm formFromFields() const;
    void showTimes();
    void showSections();
    void showOutcome();
    // The way and mailbox as saved, the secret fields emptied.
    void showSavedMail();

    AdministrationViewModel& m_admin;
    ReportScheduleForm m_form;
    ReportMailFields* m_mail;
    QCheckBox* m_enabled;
    QLineEdit* m_recipients;
    QComboBox* m_frequency;
    QTimeEdit* m_picker;
    QPushButton* m_add;
    QWidget* m_times;
    FlowLayout* m_timesFlow;
    QWidget* m_sections;
    FlowLayout* m_sectionsFlow;
    QLabel* m_lastSent;
    QLabel* m_lastError;
};

} // namespace vildo
