/*
 * Presents the audit log as a table that fills page by page. setQuery starts again from the newest
 * rows under a filter, and each fetchMore asks the administration state for the page of rows
 * before the oldest one held. Rows sit in m_entries in the order pages arrive. m_more records
 * whether the last page came back full, which tells the view to ask again. checkChain and
 * verdictOf turn a chain check's outcome into one sentence, plus the id of the row it names when
 * that row is still in the log.
 */
#include "ui/view_models/audit_log_model.h"

#include "core/formatters.h"
#include "core/period.h"
#include "ui/view_models/administration_view_model.h"

namespace vildo {

AuditLogModel::AuditLogModel(AdministrationViewModel& admin, QObject* parent)
    : QAbstractTableModel(parent), m_admin(admin)
{
}

void AuditLogModel::setQuery(AuditQuery query)
{
    beginResetModel();
    m_query = std::move(query);
    // A new filter always starts from the newest row; a cursor left in the caller's query would
    // skip rows.
    m_query.beforeId.reset();
    m_query.limit = pageSize;
    // The list is emptied and the reset ended before reading, so if auditPage throws, the view
    // already shows an empty table with m_more false.
    m_entries.clear();
    m_more = false;
    endResetModel();
    const QList<AuditEntry> first = m_admin.auditPage(m_query);
    if (first.isEmpty())
        return;
    beginInsertRows({}, 0, int(first.size()) - 1);
    m_entries = first;
    // A full page means more may follow: with pageSize 200, a page of 200 sets m_more and a page
    // of 150 clears it. If exactly 200 rows remain, one extra fetch comes back empty.
    m_more = first.size() == pageSize;
    endInsertRows();
}

AuditChainVerdict AuditLogModel::checkChain()
{
    return verdictOf(m_admin.checkAuditChain());
}

AuditChainVerdict AuditLogModel::verdictOf(const db::AuditChainOutcome& outcome)
{
    using Kind = audit_chain::Break::Kind;
    // No break found: the sentence carries the count of rows checked and names no row.
    if (!outcome.firstBreak)
        return {
            true, QStringLiteral("Журнал цел: проверено записей — %1.").arg(countText(outcome.checked)), {}};
    const audit_chain::Break& found = *outcome.firstBreak;
    // "№ 12 от 02.03.2026 09:00 («Изменение цены»)"
    QString row = QStringLiteral("№\u00A0%1").arg(found.rowId);
    // The time is added only when it parses; otherwise the row is named by its number alone.
    if (const auto at = Period::parseSql(found.at))
        row += QStringLiteral(" от ") + dateTimeText(*at);
    if (!found.action.isEmpty())
        row += QStringLiteral(" («%1»)").arg(AuditAction::title(found.action));
    // A previousId above zero names the row before the gap; zero or less means the gap is at the
    // very start of the log.
    const QString before =
        found.previousId > 0 ? QStringLiteral("№\u00A0%1").arg(found.previousId) : QString();
    switch (found.kind) {
    case Kind::changed:
        return {false, QStringLiteral("Запись %1 изменена вне программы.").arg(row), found.rowId};
    case Kind::inserted:
        return {false, QStringLiteral("Запись %1 добавлена вне программы.").arg(row), found.rowId};
    case Kind::removed:
        return {false,
                before.isEmpty()
                    ? QStringLiteral("Перед записью %1 удалены записи вне программы.").arg(row)
                    : QStringLiteral("Между записями %1 и %2 удалены записи вне программы.").arg(before, row),
                found.rowId};
    // Rows removed at the end leave no row to point to, so no id is returned.
    case Kind::removedAtEnd:
        return {false,
                before.isEmpty()
                    ? QStringLiteral("Все записи журнала удалены вне программы.")
                    : QStringLiteral("После записи %1 удалены последние записи вне программы.").arg(before),
                std::nullopt};
    }
    return {};
}

const AuditEntry& AuditLogModel::entry(int row) const
{
    return m_entries.at(row);
}

int AuditLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int AuditLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant AuditLogModel::data(const QModelIndex& index, int role) const
{
    // Only the display and tooltip roles carry data; every other role gets an empty value.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const AuditEntry& e = m_entries.at(index.row());
    // Long changes are cut in the row; the tooltip has them whole.
    if (role == Qt::ToolTipRole)
        return index.column() == changeColumn   ? e.change()
               : index.column() == reasonColumn ? e.reason
                                                : QVariant();
    switch (index.column()) {
    case timeColumn:
        return dateTimeText(e.at);
    case employeeColumn:
        return e.employeeName;
    case actionColumn:
        return e.title();
    case changeColumn:
        return e.change();
    case reasonColumn:
        return e.reason;
    default:
        return {};
    }
}

QVariant AuditLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles = {QStringLiteral("Время"), QStringLiteral("Сотрудник"),
                                       QStringLiteral("Действие"), QStringLiteral("Изменение"),
                                       QStringLiteral("Причина")};
    return titles.value(section);
}

bool AuditLogModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_more;
}

void AuditLogModel::fetchMore(const QModelIndex& parent)
{
    // The empty-list guard matters because there is no last id to page back from.
    if (parent.isValid() || !m_more || m_entries.isEmpty())
        return;
    AuditQuery next = m_query;
    // Pages go backwards by id: the next page holds the rows before the oldest one already held.
    next.beforeId = m_entries.last().id;
    const QList<AuditEntry> page = m_admin.auditPage(next);
    // m_more is updated before the empty check, so an empty page stops further fetches.
    m_more = page.size() == pageSize;
    if (page.isEmpty())
        return;
    beginInsertRows({}, int(m_entries.size()), int(m_entries.size() + page.size()) - 1);
    m_entries += page;
    endInsertRows();
}

} // namespace vildo
