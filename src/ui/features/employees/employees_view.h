#pragma once
// Screens layer: the employees page.

#include <QWidget>

class QVBoxLayout;

namespace vildo {

class AdministrationViewModel;
class Employee;

// The active employees as cards; adding, editing and archiving go through the administration state, and
// the page rebuilds when it notifies.
class EmployeesView : public QWidget
{
    Q_OBJECT

public:
    explicit EmployeesView(AdministrationViewModel& admin, QWidget* parent = nullptr);

    void openEditor(const Employee* employee);
    void archive(const Employee& employee);

private:
    void rebuild();
    QWidget* card(const Employee& employee, qint64 actorId);

    AdministrationViewModel& m_admin;
    QVBoxLayout* m_list;
};

} // namespace vildo
