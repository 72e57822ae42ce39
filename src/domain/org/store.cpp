#include "domain/org/store.h"

#include "domain/models/models.h"

namespace vildo {

Store::Store(qint64 id, qint64 organizationId, QString name, QString address, bool archived)
    : m_id(id), m_organizationId(organizationId), m_name(std::move(name)), m_address(std::move(address)),
      m_archived(archived)
{
}

Store Store::fromMap(const QVariantMap& row)
{
    Store store;
    store.m_id = models::readId(row);
    // The column is NOT NULL; a query that leaves it out means the one organisation there is.
    store.m_organizationId = models::readOptionalInteger(row, QStringLiteral("organization_id")).value_or(1);
    store.m_name = models::readText(row, QStringLiteral("name"));
    store.m_address = models::readText(row, QStringLiteral("address"));
    store.m_archived = models::readFlag(row, QStringLiteral("archived"));
    return store;
}

Store Store::fixed()
{
    return Store(1, 1, QStringLiteral("Магазин"), QString(), false);
}

Warehouse Warehouse::fromMap(const QVariantMap& row)
{
    Warehouse warehouse;
    warehouse.m_id = models::readId(row);
    warehouse.m_name = models::readText(row, QStringLiteral("name"));
    warehouse.m_isDefault = models::readFlag(row, QStringLiteral("is_default"));
    return warehouse;
}

} // namespace vildo
