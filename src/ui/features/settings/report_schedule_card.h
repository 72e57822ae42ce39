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

class ReportScheduleCard : public QFrame
{
    Q_OBJECT

public:
    explicit ReportScheduleCard(AdministrationViewModel& admin, QWidget* parent = nullptr);

    const ReportScheduleForm& form() const { return m_form; }
    void addTime(const QTime& time);
    void save();
    void sendNow();

private:
    ReportScheduleForm formFromFields() const;
    void showTimes();
    void showSections();
    void showOutcome();

    AdministrationViewModel& m_admin;
    ReportScheduleForm m_form;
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
