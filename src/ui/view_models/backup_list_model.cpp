/*
 * Shows the administration state's backups as a four-column table, rebuilt whole from backups()
 * each time that state emits changed. The static helpers build each cell's text and can be called
 * on their own. The age column measures against the state's today().
 */
#include "ui/view_models/backup_list_model.h"

#include "core/formatters.h"

namespace vildo {

BackupListModel::BackupListModel(AdministrationViewModel& admin, QObject* parent)
    : QAbstractTableModel(parent), m_admin(admin)
{
    // Every change resets the whole table, so row numbers held elsewhere go stale; rowOf finds a
    // copy again by its path.
    connect(&m_admin, &AdministrationViewModel::changed, this, &BackupListModel::reload);
    reload();
}

void BackupListModel::reload()
{
    beginResetModel();
    m_entries = m_admin.backups();
    endResetModel();
}

// Linear search by full path; -1 when the file is no longer listed.
int BackupListModel::rowOf(const QString& path) const
{
    for (int row = 0; row < m_entries.size(); ++row)
        if (m_entries.at(row).file.path == path)
            return row;
    return -1;
}

QString BackupListModel::ageText(const QDateTime& modified, const QDate& today)
{
    // Counted in calendar days, not hours: a copy from 23:50 seen at 00:10 reads "вчера". A copy
    // dated after today also reads "сегодня".
    const qint64 days = modified.date().daysTo(today);
    if (days <= 0)
        return QStringLiteral("сегодня");
    if (days == 1)
        return QStringLiteral("вчера");
    return QStringLiteral("%1 дн. назад").arg(days);
}

QString BackupListModel::sizeText(qint64 bytes)
{
    // Divides by 1048576 bytes to the megabyte and keeps one decimal: 12 900 000 bytes gives 12.3.
    return decimalText(double(bytes) / 1048576.0, 1) + QStringLiteral("\u00A0МБ");
}

QString BackupListModel::checkText(const BackupEntry& entry)
{
    switch (entry.check) {
    case BackupEntry::Check::passed:
        return QStringLiteral("в порядке");
    case BackupEntry::Check::failed:
        return entry.checkMessage;
    // Not checked leaves the switch and gets the shared text below it.
    case BackupEntry::Check::notChecked:
        break;
    }
    return QStringLiteral("не проверена");
}

int BackupListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int BackupListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant BackupListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const BackupEntry& e = m_entries.at(index.row());
    // The tooltip is the full path, whichever column is hovered.
    if (role == Qt::ToolTipRole)
        return e.file.path;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case nameColumn:
        return e.file.name();
    case ageColumn:
        return dateTimeText(e.file.modified) + QStringLiteral(" · ") +
               ageText(e.file.modified, m_admin.today());
    case sizeColumn:
        return sizeText(e.file.size);
    case checkColumn:
        return checkText(e);
    default:
        return {};
    }
}

QVariant BackupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles = {QStringLiteral("Копия"), QStringLiteral("Создана"),
                                       QStringLiteral("Размер"), QStringLiteral("Проверка")};
    return titles.value(section);
}

} // namespace vildo
