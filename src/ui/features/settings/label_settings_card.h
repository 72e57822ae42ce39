#pragma once
// Screens layer: the settings card of the price labels' size and content.

#include "domain/settings/label_template.h"

#include <QFrame>
#include <QHash>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace vildo {

class AdministrationViewModel;

// The eleven stored label settings; saved whole or refused with the label dialog's sentence.
class LabelSettingsCard : public QFrame
{
    Q_OBJECT

public:
    explicit LabelSettingsCard(AdministrationViewModel& admin, QWidget* parent = nullptr);

    void save();

private:
    void showStored();
    void showSummary();
    LabelTemplate labelTemplate() const;

    AdministrationViewModel& m_admin;
    QHash<QString, QLineEdit*> m_fields;
    QHash<QString, QCheckBox*> m_flags;
    QLabel* m_summary = nullptr;
};

} // namespace vildo
