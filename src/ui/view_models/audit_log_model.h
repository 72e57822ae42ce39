#pragma once
// State layer: the audit log as a table read page by page as the view scrolls.

#include "data/db/audit_chain_rows.h"
#include "domain/audit/audit.h"
#include "domain/audit/audit_query.h"

#include <QAbstractTableModel>
#include <QList>

namespace vildo {

class AdministrationViewModel;

// What «Проверить журнал» found, in one sentence.
struct AuditChainVerdict
{
    bool whole = true;
    QString text;
    std::optional<qint64> rowId; // the row named, when it is still in the log
};

class AuditLogModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        timeColumn,
        employeeColumn,
        actionColumn,
        changeColumn,
        reasonColumn,
        columnCount_
    };
    static constexpr int pageSize = 200;

    explicit AuditLogModel(AdministrationViewModel& admin, QObject* parent = nullptr);

    // Starts again from the newest row with this filter; a failure propagates with the list emptied.
    void setQuery(AuditQuery query);
    const AuditEntry& entry(int row) const;
    // Walks the whole chain; the right's failure propagates.
    AuditChainVerdict checkChain();
    // "Журнал цел: проверено 1 234 записи." or the first row changed, inserted or removed outside the
    // program.
    static AuditChainVerdict verdictOf(const db::AuditChainOutcome& outcome);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    AdministrationViewModel& m_admin;
    AuditQuery m_query;
    QList<AuditEntry> m_entries;
    bool m_more = false;
};

} // namespace vildo
