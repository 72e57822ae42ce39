/*
 * Turns SQL text into short fingerprints and runs a migration given as a fixed list of statements.
 */
#include "data/db/migration.h"

#include "data/db/sqlite.h"

#include <QCryptographicHash>

namespace vildo::db {

QString fingerprintOf(const QString& text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex();
    // Keeps 16 of SHA-1's 40 hex digits; they are ASCII, so Latin-1 decoding is exact.
    return QString::fromLatin1(digest.left(16));
}

SqlMigration::SqlMigration(int version, QString name, QStringList statements)
    : m_version(version), m_name(std::move(name)), m_statements(std::move(statements))
{
}

QString SqlMigration::fingerprint() const
{
    // Hashes the untrimmed text, so whitespace edits change it.
    return fingerprintOf(m_statements.join(QStringLiteral(";\n")));
}

void SqlMigration::up(Connection& db) const
{
    for (const QString& statement : m_statements) {
        const QString sql = statement.trimmed();
        if (!sql.isEmpty())
            db.execute(sql);
    }
}

} // namespace vildo::db
