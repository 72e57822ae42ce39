/*
 * Builds the form for creating or editing one employee: name, PIN with a proposal button, role,
 * and a stacked access area that shows either per-right check boxes with a preset chooser
 * (cashier) or a full-access note (administrator). One set of edit rights, read at construction,
 * decides which controls are enabled and which tooltip explains why not. The role combo switches
 * the stack through showRole, ticking a box re-syncs the preset combo through showPreset, and
 * choosing a preset ticks boxes through applyPreset. Saving hands the ticked rights, role, name
 * and PIN to the administration state; an exception keeps the dialog open with the error shown,
 * success accepts it.
 */
#include "ui/features/employees/employee_dialog.h"

#include "ui/core/app_theme.h"
#include "ui/core/field_rows.h"
#include "ui/core/icons.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/administration_view_model.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace vildo {

EmployeeDialog::EmployeeDialog(AdministrationViewModel& admin, std::optional<Employee> employee,
                               QWidget* parent)
    : QDialog(parent), m_admin(admin), m_employee(std::move(employee))
{
    setObjectName(QStringLiteral("employeeDialog"));
    setWindowTitle(m_employee ? QStringLiteral("Изменить сотрудника") : QStringLiteral("Новый сотрудник"));
    setMinimumWidth(620);
    // Read once here and kept only as a local, so later changes in the administration state do not
    // reach an open dialog.
    const EmployeeEditRights rights = m_admin.editRights(m_employee);

    auto* title = new QLabel(windowTitle());
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);

    m_name = new QLineEdit(m_employee ? m_employee->name() : QString());
    m_name->setObjectName(QStringLiteral("employeeName"));
    m_name->addAction(materialIcon(QStringLiteral("person"), AppTheme::muted()), QLineEdit::LeadingPosition);

    m_pin = new QLineEdit;
    m_pin->setObjectName(QStringLiteral("employeePin"));
    m_pin->setEchoMode(QLineEdit::Password);
    // Together with the validator this accepts any 0 to 6 digits, including an empty field, which
    // the edit caption treats as keeping the current PIN.
    m_pin->setMaxLength(6);
    m_pin->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_pin));
    m_pin->setInputMethodHints(Qt::ImhDigitsOnly);
    m_pin->addAction(materialIcon(QStringLiteral("pin"), AppTheme::muted()), QLineEdit::LeadingPosition);
    // Shown as it is proposed, so it can be told to the employee.
    m_propose = new QPushButton(QStringLiteral("Предложить"));
    m_propose->setObjectName(QStringLiteral("proposePin"));
    m_propose->setFlat(true);
    m_propose->setToolTip(QStringLiteral("Свободный PIN из 6 цифр"));
    connect(m_propose, &QPushButton::clicked, this, &EmployeeDialog::proposePin);
    auto* pinRow = new QHBoxLayout;
    pinRow->setContentsMargins(0, 0, 0, 0);
    pinRow->addWidget(m_pin, 1);
    pinRow->addWidget(m_propose);

    m_role = new QComboBox;
    m_role->setObjectName(QStringLiteral("employeeRole"));
    m_role->addItem(QStringLiteral("Кассир"), QStringLiteral("cashier"));
    m_role->addItem(QStringLiteral("Администратор"), QStringLiteral("admin"));
    // Index 1 is the administrator item added second; a new employee starts on the cashier item.
    m_role->setCurrentIndex(m_employee && m_employee->isAdmin() ? 1 : 0);
    m_role->setEnabled(rights.roleEditable);
    m_role->setToolTip(rights.whyNotRole);

    // Administrator: everything, no boxes.
    auto* full = new QWidget;
    full->setObjectName(QStringLiteral("fullAccessNote"));
    auto* fullLayout = new QHBoxLayout(full);
    fullLayout->setContentsMargins(0, 0, 0, 0);
    auto* shield = new QLabel;
    shield->setPixmap(materialIcon(QStringLiteral("verified_user"), AppTheme::primary()).pixmap(24, 24));
    auto* fullText =
        new QLabel(QStringLiteral("<b>Полный доступ</b><br>Администратору доступны все разделы и действия."));
    fullText->setWordWrap(true);
    fullLayout->addWidget(shield, 0, Qt::AlignTop);
    fullLayout->addWidget(fullText, 1);

    // Cashier: a preset to start from, then one box per right.
    auto* boxes = new QWidget;
    auto* boxesLayout = new QVBoxLayout(boxes);
    boxesLayout->setContentsMargins(0, 0, 0, 0);
    boxesLayout->setSpacing(2);
    auto* heading = new QLabel(QStringLiteral("Права сотрудника"));
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    boxesLayout->addWidget(heading);
    m_preset = new QComboBox;
    m_preset->setObjectName(QStringLiteral("employeePreset"));
    m_preset->addItem(QStringLiteral("Свой набор прав"));
    // Each preset lands at its position plus one, because item 0 is the own-set entry; applyPreset
    // and showPreset both rely on this offset.
    for (const RolePreset& preset : rolePresets()) {
        m_preset->addItem(preset.title);
        // A preset with a right the actor lacks is shown but cannot be chosen.
        if (!rights.grantable.contains(preset.permissions)) {
            if (auto* model = qobject_cast<QStandardItemModel*>(m_preset->model())) {
                // count() - 1 is the item added just above.
                QStandardItem* item = model->item(m_preset->count() - 1);
                item->setEnabled(false);
                item->setToolTip(QStringLiteral("В должности есть права, которых нет у вас"));
            }
        }
    }
    m_preset->setEnabled(rights.permissionsEditable);
    m_preset->setToolTip(rights.permissionsEditable ? QStringLiteral("Отмечает права должности; их можно "
                                                                     "изменить")
                                                    : rights.whyNotPermissions);
    auto* presetRow = new QHBoxLayout;
    presetRow->setContentsMargins(0, 4, 0, 6);
    presetRow->setSpacing(12);
    presetRow->addWidget(fieldCaption(QStringLiteral("Должность")));
    presetRow->addWidget(m_preset, 1);
    boxesLayout->addLayout(presetRow);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(2);
    // The rights every employee holds are ticked whatever is stored; a new employee starts as a cashier.
    const PermissionSet held =
        m_employee ? m_employee->permissions()
                   : PermissionSet(rolePresets().first().permissions).intersect(rights.grantable);
    int index = 0;
    for (const PermissionEntry& permission : permissionTable()) {
        auto* box = new QCheckBox(permission.title);
        box->setObjectName(QStringLiteral("permission_") + permission.code);
        box->setChecked(held.contains(permission.permission));
        const bool everyone = permission.holders == PermissionHolders::everyEmployee;
        const bool grantable = rights.grantable.contains(permission.permission);
        // A box is editable only when all three hold: rights are editable for this employee, the
        // right is not held by everyone, and the actor can grant it.
        box->setEnabled(rights.permissionsEditable && !everyone && grantable);
        QString tip =
            everyone ? QStringLiteral("Базовое право продавца есть у каждого") : permission.subtitle;
        // Tooltip precedence: the every-employee note wins, then the reason rights are not
        // editable, then the not-grantable note, otherwise the right's own subtitle.
        if (!rights.permissionsEditable && !everyone)
            tip = rights.whyNotPermissions;
        else if (!grantable && !everyone)
            tip = QStringLiteral("Этого права нет у вас — выдать его может только администратор");
        box->setToolTip(tip);
        // Forced on whatever is stored, so ticked() and therefore save always include these
        // rights.
        if (everyone)
            box->setChecked(true);
        m_boxes.insert(permission.permission, box);
        // Connected after the initial ticks so setting them does not call showPreset once per box;
        // the constructor calls it once at the end.
        connect(box, &QCheckBox::toggled, this, &EmployeeDialog::showPreset);
        // Two columns, filled down the first before the second, so the dialog stays on a laptop screen.
        const int half = int((permissionTable().size() + 1) / 2);
        grid->addWidget(box, index % half, index / half);
        ++index;
    }
    boxesLayout->addLayout(grid);
    // activated fires only on a user's choice, not on the setCurrentIndex calls in showPreset, so
    // syncing the combo never re-applies a preset.
    connect(m_preset, &QComboBox::activated, this, &EmployeeDialog::applyPreset);

    // Page 0 holds the boxes and page 1 the full-access note; showRole picks pages by these
    // indexes.
    m_access = new QStackedWidget;
    m_access->addWidget(boxes);
    m_access->addWidget(full);

    auto* form = new QFormLayout;
    form->addRow(fieldCaption(QStringLiteral("Имя")), m_name);
    form->addRow(fieldCaption(m_employee ? QStringLiteral("Новый PIN (оставьте пустым, чтобы не менять)")
                                         : QStringLiteral("PIN, 4–6 цифр")),
                 pinRow);
    form->addRow(fieldCaption(QStringLiteral("Роль")), m_role);

    auto* buttons = new QDialogButtonBox;
    auto* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    m_save = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    m_save->setObjectName(QStringLiteral("saveEmployeeButton"));
    m_save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &EmployeeDialog::save);

    // Only name, PIN, propose and save are covered here; role, preset and boxes follow their own
    // flags set above, and cancel stays usable.
    if (!rights.editable) {
        for (QWidget* w : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_pin),
                           static_cast<QWidget*>(m_propose), static_cast<QWidget*>(m_save)}) {
            w->setEnabled(false);
            w->setToolTip(rights.whyNotEditable);
        }
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(title);
    if (!rights.editable) {
        auto* why = new QLabel(rights.whyNotEditable);
        why->setObjectName(QStringLiteral("notEditableNote"));
        AppTheme::setTone(why, AppTheme::mutedTone);
        layout->addWidget(why);
    }
    layout->addLayout(form);
    layout->addWidget(m_access);
    layout->addStretch(1);
    layout->addWidget(buttons);

    // Connected only now because m_access did not exist when the role index was set above;
    // showRole is then called once by hand for the initial page.
    connect(m_role, &QComboBox::currentIndexChanged, this, &EmployeeDialog::showRole);
    showRole();
    showPreset();
    m_name->setFocus();
}

void EmployeeDialog::showRole()
{
    // Compares the hidden item data, not the visible Russian title.
    m_access->setCurrentIndex(m_role->currentData().toString() == QLatin1String("admin") ? 1 : 0);
}

PermissionSet EmployeeDialog::ticked() const
{
    PermissionSet permissions;
    // Collects every checked box whether enabled or not, so rights held by everyone and rights the
    // actor cannot change are kept as shown.
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        if (it.value()->isChecked())
            permissions.insert(it.key());
    return permissions;
}

void EmployeeDialog::choosePreset(const QString& title)
{
    const int index = m_preset->findText(title);
    // findText gives -1 for an unknown title and 0 for the own-set item; both are rejected.
    if (index <= 0)
        throw std::invalid_argument("EmployeeDialog::choosePreset: no such preset");
    m_preset->setCurrentIndex(index);
    // Called directly because setCurrentIndex does not emit activated, so the connected slot would
    // not run.
    applyPreset(index);
}

void EmployeeDialog::applyPreset(int index)
{
    // The first item is the employee's own set: choosing it changes nothing.
    if (index <= 0 || index > rolePresets().size())
        return;
    const PermissionSet& wanted = rolePresets()[index - 1].permissions;
    // Only enabled boxes follow the preset; disabled ones keep their state, so the result may
    // differ from the preset and showPreset then falls back to the own-set item.
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        if (it.value()->isEnabled())
            it.value()->setChecked(wanted.contains(it.key()));
    }
    showPreset();
}

void EmployeeDialog::showPreset()
{
    // A matched preset's position is shifted by one to its combo item; no match selects item 0.
    const std::optional<qsizetype> preset = matchingPreset(ticked());
    // Keeps the programmatic index change from emitting the combo's signals.
    const QSignalBlocker quiet(m_preset);
    m_preset->setCurrentIndex(preset ? int(*preset) + 1 : 0);
}

void EmployeeDialog::proposePin()
{
    try {
        m_pin->setText(m_admin.proposePin());
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    // Switched to plain text only after a PIN was obtained, and it stays visible for the rest of
    // the dialog.
    m_pin->setEchoMode(QLineEdit::Normal);
}

void EmployeeDialog::save()
{
    const PermissionSet permissions = ticked();
    const EmployeeRole role = m_role->currentData().toString() == QLatin1String("admin")
                                  ? EmployeeRole::administrator
                                  : EmployeeRole::cashier;
    try {
        // An empty id creates a new employee; the PIN goes as typed, possibly empty.
        m_admin.saveEmployee(m_employee ? std::optional<qint64>(m_employee->id()) : std::nullopt,
                             m_name->text(), permissions, m_pin->text(), role);
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    // Reached only when saveEmployee returned without throwing.
    accept();
}

} // namespace vildo
