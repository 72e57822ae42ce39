#pragma once

#include <QString>
#include <QVariantMap>

namespace vildo {

// A stores row.
class Store
{
public:
    Store() = default;
    Store(qint64 id, qint64 organizationId, QString name, QString address, bool archived);
    static Store fromMap(const QVariantMap& row);
    // What the program works in when no store can be read: store 1 of organisation 1.
    static Store fixed();

    qint64 id() const { return m_id; }
    qint64 organizationId() const { return m_organizationId; }
    const QString& name() const { return m_name; }
    const QString& address() const { return m_address; }
    bool archived() const { return m_archived; }

private:
    qint64 m_id = 0;
    qint64 m_organizationId = 0;
    QString m_name;
    QString m_address;
    bool m_archived = false;
};

// A warehouses row. Its store and archived flag matter only to queries, so the record leaves them out.
class Warehouse
{
public:
    Warehouse() = default;
    static Warehouse fromMap(const QVariantMap& row);

    qint64 id() const { return m_id; }
    const QString& name() const { return m_name; }
    bool isDefault() const { return m_isDefault; }

private:
    qint64 m_id = 0;
    QString m_name;
    bool m_isDefault = false;
};

} // namespace vildo
