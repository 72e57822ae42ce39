#pragma once

#include <QString>
#include <QStringList>

namespace vildo::db {

class Connection;

// The first 16 hexadecimal digits of the SHA-1 of the text's UTF-8 bytes.
QString fingerprintOf(const QString& text);

// One step of the schema, from version() - 1 to version(). up() runs inside the runner's
// transaction with foreign keys off, and must not open or end a transaction itself.
class Migration
{
public:
    virtual ~Migration() = default;
    virtual int version() const = 0;
    virtual QString name() const = 0;
    virtual QString fingerprint() const = 0;
    virtual void up(Connection& db) const = 0;
};

// A migration that is a fixed list of statements, run in order; blank ones are skipped.
class SqlMigration : public Migration
{
public:
    SqlMigration(int version, QString name, QStringList statements);

    int version() const override { return m_version; }
    QString name() const override { return m_name; }
    QString fingerprint() const override;
    void up(Connection& db) const override;
    const QStringList& statements() const { return m_statements; }

private:
    int m_version;
    QString m_name;
    QStringList m_statements;
};

} // namespace vildo::db
