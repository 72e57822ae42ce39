#pragma once
// Screens layer: creating and editing one employee.

#include "domain/models/employee_permissions.h"

#include <QDialog>
#include <QHash>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace vildo {

class AdministrationViewModel;

// Works on a copy of the employee; "Сохранить" saves through the administration state and closes, a failure
// stays in the dialog. What the logged-in employee may not change is greyed out with the reason as tooltip.
class EmployeeDialog : public QDialog
{
    Q_OBJECT

public:
    EmployeeDialog(AdministrationViewModel& admin, std::optional<Employee> employee,
                   QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* pinField() const { return m_pin; }
    QComboBox* roleBox() const { return m_role; }
    QCheckBox* permissionBox(Permission permission) const { return m_boxes.value(permission); }
    QPushButton* proposeButton() const { return m_propose; }
    // «Должность»: "Свой набор прав" first, then the presets; it follows the boxes as they are ticked.
    QComboBox* presetBox() const { return m_preset; }
    // Ticks the boxes of the preset of this title, as choosing it in the drop-down does.
    void choosePreset(const QString& title);
    // Fills the PIN field with a free PIN and shows it.
    void proposePin();
    void save();

private:
    void showRole();
    void applyPreset(int index);
    void showPreset();
    PermissionSet ticked() const;

    AdministrationViewModel& m_admin;
    std::optional<Employee> m_employee;
    QLineEdit* m_name;
    QLineEdit* m_pin;
    QPushButton* m_propose;
    QComboBox* m_role;
    QComboBox* m_preset;
    QStackedWidget* m_access;
    QHash<Permission, QCheckBox*> m_boxes;
    QPushButton* m_save;
};

} // namespace vildo
