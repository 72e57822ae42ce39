#pragma once
// Screens layer: which sections of the control report to print or send.

#include "domain/reports/report_section.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QPushButton;

namespace vildo {

// Starts with all nine sections chosen. The chosen set keeps the order of choosing.
class ReportSectionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ReportSectionsDialog(const QString& title, QWidget* parent = nullptr);

    const QList<ReportSection>& chosen() const { return m_chosen; }
    QCheckBox* allBox() const { return m_all; }
    QCheckBox* sectionBox(ReportSection section) const;
    QPushButton* continueButton() const { return m_continue; }

private:
    void toggle(ReportSection section, bool on);
    void toggleAll(bool on);
    void refresh();

    QList<ReportSection> m_chosen;
    QCheckBox* m_all;
    QList<QPair<ReportSection, QCheckBox*>> m_boxes;
    QPushButton* m_continue;
};

} // namespace vildo
