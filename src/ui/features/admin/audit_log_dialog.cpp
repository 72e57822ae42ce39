/*
 * Shows the audit log in a table backed by an AuditLogModel, and refilters it through reload each
 * time one of the three filter boxes changes. reload turns the selections into an AuditQuery, with
 * a date range counted from the view model's today, and switches between the table and an
 * empty-state label. The chain check is started through the view model, which runs it in the
 * background and answers through one of two callbacks. A QPointer lets those callbacks find out
 * whether the dialog still exists, and the destructor asks the view model to drop any check still
 * running.
 */
#include "ui/features/admin/audit_log_dialog.h"

#include "ui/core/app_theme.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/administration_view_model.h"
#include "ui/view_models/audit_log_model.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vildo {

namespace {

// Stored as item data in the period box and read back in reload's switch, so each item's value
// must match a case there.
enum Period
{
    allTime,
    today,
    yesterday,
    week,
    month,
    year
};

} // namespace

AuditLogDialog::AuditLogDialog(AdministrationViewModel& admin, QWidget* parent)
    : QDialog(parent), m_admin(admin), m_model(new AuditLogModel(admin, this))
{
    setObjectName(QStringLiteral("auditLogDialog"));
    setWindowTitle(QStringLiteral("Журнал действий"));
    resize(900, 560);

    auto* title = new QLabel(windowTitle());
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);

    m_action = new QComboBox;
    m_action->setObjectName(QStringLiteral("auditAction"));
    const QList<QPair<QString, QString>> actions = {
        {QStringLiteral("Все действия"), QString()},
        {QStringLiteral("Изменения цены"), AuditAction::productPrice},
        {QStringLiteral("Скидки"), AuditAction::saleDiscount},
        {QStringLiteral("Возвраты"), AuditAction::saleReturned},
        {QStringLiteral("Отмены документов"), AuditAction::documentCancelled},
        {QStringLiteral("Касса"), AuditAction::cashMoved},
        {QStringLiteral("Права сотрудников"), AuditAction::employeePermissions},
        {QStringLiteral("Восстановление базы"), AuditAction::backupRestored},
        {QStringLiteral("Настройки"), AuditAction::settingsChanged},
        {QStringLiteral("Входы в программу"), AuditAction::login},
    };
    for (const auto& [label, code] : actions)
        m_action->addItem(label, code);

    m_employee = new QComboBox;
    m_employee->setObjectName(QStringLiteral("auditEmployee"));
    // This entry has no item data, so reload sees an invalid QVariant and leaves the employee
    // filter unset.
    m_employee->addItem(QStringLiteral("Все сотрудники"));
    for (const Employee& employee : m_admin.auditEmployees())
        m_employee->addItem(employee.name(), employee.id());

    m_period = new QComboBox;
    m_period->setObjectName(QStringLiteral("auditPeriod"));
    m_period->addItem(QStringLiteral("За всё время"), allTime);
    m_period->addItem(QStringLiteral("Сегодня"), today);
    m_period->addItem(QStringLiteral("Вчера"), yesterday);
    m_period->addItem(QStringLiteral("7 дней"), week);
    m_period->addItem(QStringLiteral("30 дней"), month);
    m_period->addItem(QStringLiteral("С начала года"), year);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Показывать")));
    filters->addWidget(m_action, 1);
    filters->addWidget(m_employee, 1);
    filters->addWidget(m_period);

    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("auditTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Only the change column stretches; the other columns keep the fixed widths set below.
    m_table->horizontalHeader()->setSectionResizeMode(AuditLogModel::changeColumn, QHeaderView::Stretch);
    m_table->setColumnWidth(AuditLogModel::timeColumn, 130);
    m_table->setColumnWidth(AuditLogModel::employeeColumn, 140);
    m_table->setColumnWidth(AuditLogModel::actionColumn, 190);
    m_table->setColumnWidth(AuditLogModel::reasonColumn, 160);

    m_empty = new QLabel(QStringLiteral("Записей нет"));
    m_empty->setObjectName(QStringLiteral("auditEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);

    auto* note = new QLabel(
        QStringLiteral("Записи журнала нельзя изменить или удалить в программе; проверка "
                       "найдёт запись, изменённую, добавленную или удалённую другими средствами."));
    note->setWordWrap(true);
    AppTheme::setTextStyle(note, AppTheme::TextStyle::Label);
    AppTheme::setTone(note, AppTheme::mutedTone);
    m_checkResult = new QLabel;
    m_checkResult->setObjectName(QStringLiteral("auditCheckResult"));
    m_checkResult->setWordWrap(true);
    m_checkResult->hide();
    auto* buttons = new QDialogButtonBox;
    m_check = buttons->addButton(QStringLiteral("Проверить журнал"), QDialogButtonBox::ActionRole);
    m_check->setObjectName(QStringLiteral("auditCheckButton"));
    connect(m_check, &QPushButton::clicked, this, &AuditLogDialog::checkChain);
    auto* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addLayout(filters);
    layout->addWidget(m_table, 1);
    // The table and this label share the space and reload shows exactly one of them.
    layout->addWidget(m_empty, 1);
    layout->addWidget(note);
    layout->addWidget(m_checkResult);
    layout->addWidget(buttons);

    // Connected only after all three boxes are filled, so filling them fires no reload. The
    // explicit call below then loads the first time.
    for (QComboBox* box : {m_action, m_employee, m_period})
        connect(box, &QComboBox::currentIndexChanged, this, &AuditLogDialog::reload);
    reload();
}

AuditLogDialog::~AuditLogDialog()
{
    // Any check still running is dropped through the view model.
    m_admin.dropAuditChainCheck();
}

bool AuditLogDialog::checking() const
{
    return m_admin.checkingAuditChain();
}

void AuditLogDialog::checkChain()
{
    // A second press while a check runs does nothing, so two checks never report into the same
    // label.
    if (checking())
        return;
    // Two busy years are some 300,000 rows: about a second, which the window spends drawing.
    m_check->setEnabled(false);
    setCursor(Qt::BusyCursor);
    m_checkResult->setText(QStringLiteral("Журнал проверяется…"));
    AppTheme::setTone(m_checkResult, nullptr);
    m_checkResult->show();
    // The callbacks may run after the dialog is destroyed, so they hold a guarded pointer instead
    // of this.
    const QPointer<AuditLogDialog> dialog(this);
    // Shared by both callbacks: if the dialog is still there it re-enables the button and restores
    // the cursor, and it reports whether the callback may go on.
    const auto finished = [dialog] {
        if (!dialog)
            return false;
        dialog->m_check->setEnabled(true);
        dialog->unsetCursor();
        return true;
    };
    m_admin.checkAuditChainInBackground(
        [dialog, finished](db::AuditChainOutcome outcome) {
            if (finished())
                dialog->showVerdict(AuditLogModel::verdictOf(outcome));
        },
        [dialog, finished](const QString& message) {
            if (!finished())
                return;
            // On failure the "checking" text is hidden and the message goes to a snack bar instead
            // of the result label.
            dialog->m_checkResult->hide();
            showError(dialog, message);
        });
}

void AuditLogDialog::showVerdict(const AuditChainVerdict& verdict)
{
    // The list is read again, as the file holds it now, with the named row chosen.
    reload();
    // The loop does not run at all when the verdict names no row. It searches only the rows the
    // model holds after the reload, and stops at the first id that matches.
    for (int row = 0; verdict.rowId && row < m_model->rowCount(); ++row) {
        if (m_model->entry(row).id == *verdict.rowId) {
            m_table->selectRow(row);
            m_table->scrollTo(m_model->index(row, 0));
            break;
        }
    }
    m_checkResult->setText(verdict.text);
    // A whole chain keeps the default tone; any other verdict is shown in the error tone.
    AppTheme::setTone(m_checkResult, verdict.whole ? nullptr : AppTheme::errorTone);
    m_checkResult->show();
}

void AuditLogDialog::reload()
{
    AuditQuery query;
    // The first action entry gives an empty string, and that is what the query carries.
    query.action = m_action->currentData().toString();
    // Only entries that carry an id set the employee filter, so "all employees" leaves it empty.
    if (m_employee->currentData().isValid())
        query.employeeId = m_employee->currentData().toLongLong();
    const QDate now = m_admin.today();
    switch (m_period->currentData().toInt()) {
    case today:
        query.from = query.to = now;
        break;
    case yesterday:
        query.from = query.to = now.addDays(-1);
        break;
    case week:
        // The ranges count today: with today on the 10th, the 7-day range starts on the 4th. The
        // 30-day and year ranges also leave the end open.
        query.from = now.addDays(-6);
        break;
    case month:
        query.from = now.addDays(-29);
        break;
    case year:
        query.from = QDate(now.year(), 1, 1);
        break;
    // allTime, and any value not matched, leaves both dates unset.
    default:
        break;
    }
    try {
        m_model->setQuery(query);
    } catch (const std::exception& error) {
        // A failed query is reported but does not stop the method, so the table/empty switch below
        // still runs on whatever rows the model has.
        showError(this, error);
    }
    const bool any = m_model->rowCount() > 0;
    m_table->setVisible(any);
    m_empty->setVisible(!any);
}

} // namespace vildo
