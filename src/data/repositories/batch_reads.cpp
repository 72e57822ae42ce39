// What the stock page reads of the batches' books.
#include "data/repositories/vildo_repository.h"

namespace vildo {

// Passes straight to the costing service, which keeps the batch books; the repository adds no
// permission check or transaction here.
QList<Batch> VildoRepository::batchesOf(qint64 productId)
{
    return m_costingService.batchesOf(productId);
}

QList<Batch> VildoRepository::expiringBatches(int days)
{
    return m_costingService.expiring(days);
}

// The costing service decides which expired batch is returned, or nothing.
std::optional<Batch> VildoRepository::expiredBatchOf(qint64 productId)
{
    return m_costingService.expiredOldestOpen(productId);
}

Money VildoRepository::stockValue(const std::optional<QDateTime>& moment)
{
    return m_costingService.stockValue(moment);
}

Money VildoRepository::averageCost(qint64 productId)
{
    return m_costingService.averageCost(productId);
}

} // namespace vildo
