#pragma once
// State layer: the backups as a table: name, age, size and what the last check found.

#include "ui/view_models/administration_view_model.h"

#include <QAbstractTableModel>

namespace vildo {

class BackupListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        nameColumn,
        ageColumn,
        sizeColumn,
        checkColumn,
        columnCount_
    };

    // Reads the list again whenever the administration state notifies.
    explicit BackupListModel(AdministrationViewModel& admin, QObject* parent = nullptr);

    void reload();
    const BackupEntry& entry(int row) const { return m_entries.at(row); }
    int rowOf(const QString& path) const;

    // "сегодня", "вчера", "5 дн. назад"; "12.3 МБ"; "не проверена", "в порядке", or the failure.
    static QString ageText(const QDateTime& modified, const QDate& today);
    static QString sizeText(qint64 bytes);
    static QString checkText(const BackupEntry& entry);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    AdministrationViewModel& m_admin;
    QList<BackupEntry> m_entries;
};

} // namespace vildo
