/*
 * Table model over a snapshot of batches passed in with a reference time and a costs flag, listed
 * either as one product's batches or as batches close to expiry. Column 0 gives a title for
 * DisplayRole, a second line under secondLineRole and an icon; the title, the line and the icon
 * all depend on the kind. Column 1 exists only when costs are shown and holds each batch's value,
 * right-aligned. Each setBatches call replaces the whole content with a model reset.
 */
#include "ui/features/stock/batch_list_model.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "ui/core/app_theme.h"
#include "ui/core/icons.h"
#include "ui/features/stock/stock_texts.h"
#include "ui/features/stock/two_line_delegate.h"

#include <QStringList>

namespace vildo {

namespace {

// Colour of the clock icon for expiring batches that have not yet expired.
QColor amber()
{
    return QColor(0xB2, 0x6A, 0x00);
}

} // namespace

BatchListModel::BatchListModel(Kind kind, QObject* parent) : QAbstractTableModel(parent), m_kind(kind) {}

void BatchListModel::setBatches(const QList<Batch>& batches, const QDateTime& now, bool costs)
{
    // A reset rather than row signals, because the column count can change with `costs` as well.
    beginResetModel();
    m_batches = batches;
    m_now = now;
    m_costs = costs;
    endResetModel();
}

int BatchListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_batches.size());
}

int BatchListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : (m_costs ? 2 : 1);
}

bool BatchListModel::expired(int row) const
{
    // Expiry is judged against the time given to setBatches, not the current clock.
    return m_batches.at(row).expired(m_now);
}

QString BatchListModel::title(int row) const
{
    const Batch& batch = m_batches.at(row);
    // A batch without a product name is titled by its id.
    if (m_kind == Kind::expiring)
        return batch.productName.isEmpty() ? QStringLiteral("Партия №%1").arg(batch.id) : batch.productName;
    const QString received = stock::dayText(batch.receivedAt);
    return m_costs ? received + QStringLiteral(" · по ") + batch.costMoney.format() : received;
}

QString BatchListModel::line(int row) const
{
    const Batch& batch = m_batches.at(row);
    if (m_kind == Kind::expiring) {
        const qint64 days = batch.daysToExpiry(m_now).value_or(0);
        QStringList parts;
        // Example: −3 days gives «срок истёк 3 дн. назад», 0 gives the last day, 5 gives «осталось
        // 5 дн.».
        parts << (days < 0    ? QStringLiteral("срок истёк %1 дн. назад").arg(-days)
                  : days == 0 ? QStringLiteral("последний день продажи")
                              : QStringLiteral("осталось %1 дн.").arg(days));
        if (batch.expiresAt)
            parts << QStringLiteral("годен до ") + stock::dayText(*batch.expiresAt);
        parts << QStringLiteral("остаток ") + quantities::text(batch.quantityLeft, batch.unit);
        if (!batch.batchNumber.isEmpty())
            parts << QStringLiteral("партия ") + batch.batchNumber;
        if (m_costs)
            parts << QStringLiteral("по ") + moneyText(batch.costMoney);
        if (!batch.supplierName.isEmpty())
            parts << batch.supplierName;
        QString text = parts.join(QStringLiteral(" · "));
        // The days part always comes first, so the joined text is never empty and its first letter
        // can be capitalised.
        text[0] = text[0].toUpper();
        return text;
    }
    // A product's batch: received and left are always shown, then the supplier and the expiry date
    // when present.
    QStringList parts{QStringLiteral("поступило ") + quantities::text(batch.quantity, batch.unit),
                      QStringLiteral("осталось ") + quantities::text(batch.quantityLeft, batch.unit)};
    if (!batch.supplierName.isEmpty())
        parts << batch.supplierName;
    if (batch.expiresAt)
        parts << QStringLiteral("годен до ") + stock::dayText(*batch.expiresAt);
    return parts.join(QStringLiteral(" · "));
}

QVariant BatchListModel::data(const QModelIndex& index, int role) const
{
    // A row beyond the list gives an empty value.
    if (!index.isValid() || index.row() >= int(m_batches.size()))
        return {};
    const int row = index.row();
    const Batch& batch = m_batches.at(row);
    // Column 1 only exists when costs are shown; it holds the value of the batch, right-aligned,
    // and nothing for other roles.
    if (index.column() == 1) {
        if (role == Qt::DisplayRole)
            return moneyText(batch.valueMoney());
        if (role == Qt::TextAlignmentRole)
            return (Qt::AlignRight | Qt::AlignVCenter).toInt();
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return title(row);
    case secondLineRole:
        return line(row);
    case Qt::DecorationRole:
        if (m_kind == Kind::expiring)
            return expired(row) ? materialIcon(QStringLiteral("warning"), AppTheme::error())
                                : materialIcon(QStringLiteral("schedule"), amber());
        // A batch of any kind other than expiring with something left gets the box icon, and a
        // used-up one the muted check.
        return quantities::exceeds(batch.quantityLeft, 0)
                   ? materialIcon(QStringLiteral("inventory_2"), AppTheme::primary())
                   : materialIcon(QStringLiteral("check_circle"), AppTheme::muted());
    default:
        return {};
    }
}

} // namespace vildo
