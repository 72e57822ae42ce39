/*
 * Lists employees as clickable cards in a scroll area, each with edit and delete buttons; the add
 * button, a card click or edit opens EmployeeDialog, and delete asks for confirmation before
 * archiving. Neither the dialog nor archiving refreshes the page directly: it rebuilds all cards
 * whenever the administration state emits changed.
 */
#include "ui/features/employees/employees_view.h"

#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/core/icons.h"
#include "ui/core/page_header.h"
#include "ui/core/snack_bar.h"
#include "ui/features/employees/employee_dialog.h"
#include "ui/view_models/administration_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vildo {

namespace {

// A card that opens its employee when clicked anywhere but its buttons.
class ClickableCard : public QFrame
{
public:
    explicit ClickableCard(std::function<void()> onClick) : m_onClick(std::move(onClick))
    {
        setProperty("card", true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only a left-button release opens the editor; other buttons are ignored.
        if (event->button() == Qt::LeftButton)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

QToolButton* iconButton(const QString& icon, const QString& tip, const QString& name)
{
    auto* button = new QToolButton;
    // Callers pass names built from the employee id, so each card's buttons have distinct object
    // names.
    button->setObjectName(name);
    button->setIcon(materialIcon(icon, AppTheme::onSurface()));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    return button;
}

} // namespace

EmployeesView::EmployeesView(AdministrationViewModel& admin, QWidget* parent)
    : QWidget(parent), m_admin(admin)
{
    setObjectName(QStringLiteral("employeesView"));
    auto* add = new QPushButton(materialIcon(QStringLiteral("person_add"), AppTheme::onPrimary()),
                                QStringLiteral("Добавить"));
    add->setObjectName(QStringLiteral("addEmployeeButton"));
    connect(add, &QPushButton::clicked, this, [this] { openEditor(nullptr); });

    auto* content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    layout->addWidget(new PageHeader(QStringLiteral("Сотрудники"),
                                     QStringLiteral("PIN-вход, роли и доступ к управлению"), {add}));
    layout->addWidget(scroll, 1);

    connect(&m_admin, &AdministrationViewModel::changed, this, &EmployeesView::rebuild);
    rebuild();
}

void EmployeesView::rebuild()
{
    // Removes every item, the trailing stretch included; widgets are deleted later because rebuild
    // can run from changed while a card's own button handler is still on the stack.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const auto actor = m_admin.actor();
    for (const Employee& employee : m_admin.employees())
        m_list->addWidget(card(employee, actor ? actor->id() : 0));
    // The stretch keeps the cards packed at the top of the scroll area.
    m_list->addStretch(1);
}

QWidget* EmployeesView::card(const Employee& employee, qint64 actorId)
{
    // The lambda holds its own copy of the employee, so the pointer given to openEditor stays
    // valid as long as the card exists.
    auto* frame = new ClickableCard([this, employee] { openEditor(&employee); });
    frame->setObjectName(QStringLiteral("employeeCard_%1").arg(employee.id()));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(12);

    auto* avatar = new QLabel;
    avatar->setPixmap(materialIcon(employee.isAdmin() ? QStringLiteral("shield") : QStringLiteral("badge"),
                                   AppTheme::primary(), 28)
                          .pixmap(28, 28));
    auto* name = new QLabel(employee.name());
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* role = new QLabel(employee.isAdmin() ? QStringLiteral("Администратор") : QStringLiteral("Кассир"));
    AppTheme::setTone(role, AppTheme::mutedTone);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(name);
    texts->addWidget(role);

    auto* edit = iconButton(QStringLiteral("edit"), QStringLiteral("Изменить"),
                            QStringLiteral("editEmployee_%1").arg(employee.id()));
    connect(edit, &QToolButton::clicked, this, [this, employee] { openEditor(&employee); });
    auto* remove = iconButton(QStringLiteral("delete"), QStringLiteral("Удалить"),
                              QStringLiteral("archiveEmployee_%1").arg(employee.id()));
    const EmployeeEditRights rights = m_admin.editRights(employee);
    // The remove button is disabled on the actor's own card as well as when archiving is not
    // allowed; either way the tooltip is whyNotArchivable.
    if (employee.id() == actorId || !rights.archivable) {
        remove->setEnabled(false);
        remove->setToolTip(rights.whyNotArchivable);
    }
    connect(remove, &QToolButton::clicked, this, [this, employee] { archive(employee); });

    row->addWidget(avatar);
    row->addLayout(texts, 1);
    row->addWidget(edit);
    row->addWidget(remove);
    return frame;
}

void EmployeesView::openEditor(const Employee* employee)
{
    // A null pointer opens the dialog for a new employee; otherwise the employee is copied into
    // the optional.
    EmployeeDialog dialog(m_admin, employee ? std::optional<Employee>(*employee) : std::nullopt, this);
    Dialogs::exec(dialog);
}

void EmployeesView::archive(const Employee& employee)
{
    if (!Dialogs::confirm(this, QStringLiteral("Удалить сотрудника?"), employee.name(),
                          QStringLiteral("Удалить")))
        return;
    try {
        // On success the card disappears only through the changed notification and rebuild.
        m_admin.archiveEmployee(employee.id());
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

} // namespace vildo
