#pragma once
// Screens layer: the audit log, filtered by action, employee and period, read page by page, and the check of
// its hash chain.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace vildo {

class AdministrationViewModel;
class AuditLogModel;
struct AuditChainVerdict;

class AuditLogDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AuditLogDialog(AdministrationViewModel& admin, QWidget* parent = nullptr);
    // A check still running is dropped: its result has nowhere to go.
    ~AuditLogDialog() override;

    QComboBox* actionFilter() const { return m_action; }
    QComboBox* employeeFilter() const { return m_employee; }
    QComboBox* periodFilter() const { return m_period; }
    QTableView* table() const { return m_table; }
    AuditLogModel* model() const { return m_model; }
    QPushButton* checkButton() const { return m_check; }
    QLabel* checkResult() const { return m_checkResult; }
    // «Проверить журнал»: walks the whole chain off the window's thread and shows what it found under the
    // table when it is done.
    void checkChain();
    bool checking() const;

private:
    void reload();
    void showVerdict(const AuditChainVerdict& verdict);

    AdministrationViewModel& m_admin;
    AuditLogModel* m_model;
    QComboBox* m_action;
    QComboBox* m_employee;
    QComboBox* m_period;
    QTableView* m_table;
    QLabel* m_empty;
    QPushButton* m_check;
    QLabel* m_checkResult;
};

} // namespace vildo
