/*
 * Turns query rows into Store and Warehouse records through the checked readers, which take each
 * required column from a CheckedRow wrapping the map. It also supplies a fixed store record for
 * when none can be read.
 */
#include "domain/org/store.h"

#include "domain/models/checked_reads.h"

namespace vildo {

Store::Store(qint64 id, qint64 organizationId, QString name, QString address, bool archived)
    : m_id(id), m_organizationId(organizationId), m_name(std::move(name)), m_address(std::move(address)),
      m_archived(archived)
{
}

Store Store::fromMap(const QVariantMap& map)
{
    const CheckedRow row(map);
    Store store;
    store.m_id = models::requiredId(row);
    // Optional: the column is NOT NULL, and a query that leaves it out means the one organisation there is.
    store.m_organizationId = models::readOptionalInteger(map, QStringLiteral("organization_id")).value_or(1);
    store.m_name = models::requiredText(row, QStringLiteral("name"));
    store.m_address = models::requiredText(row, QStringLiteral("address"));
    store.m_archived = models::requiredFlag(row, QStringLiteral("archived"));
    return store;
}

Store Store::fixed()
{
    // Id 1 in organisation 1, with an empty address and not archived. This matches the
    // organisation that fromMap falls back to when the column is absent.
    return Store(1, 1, QStringLiteral("Магазин"), QString(), false);
}

Warehouse Warehouse::fromMap(const QVariantMap& map)
{
    const CheckedRow row(map);
    Warehouse warehouse;
    // A Warehouse keeps only its id, name and default flag, so any other columns in the row are
    // not read.
    warehouse.m_id = models::requiredId(row);
    warehouse.m_name = models::requiredText(row, QStringLiteral("name"));
    warehouse.m_isDefault = models::requiredFlag(row, QStringLiteral("is_default"));
    return warehouse;
}

} // namespace vildo
