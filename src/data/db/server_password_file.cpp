/*
 * Reads and rewrites a password file in libpq's format, one "host:port:database:user:password"
 * line per server. Both lookup and write split lines with fieldsOf, which undoes the backslash
 * escaping that escaped applies, and match the first four fields against keyOf. remember and
 * forget share write, which drops every line for the address, appends a new one for remember, and
 * replaces the file through QSaveFile with owner-only permissions.
 */
#include "data/db/server_password_file.h"

#include "core/errors.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace vildo::db {

namespace {

QString escaped(const QString& field)
{
    QString text = field;
    // Backslashes go first so the ones added for colons are not doubled; the field a:b\c is
    // written a\:b\\c.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return text;
}

QStringList fieldsOf(const QString& line)
{
    // Starts with one empty field, so a line without colons gives one field and "a::b" gives
    // three, the middle one empty.
    QStringList fields(1);
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A lone backslash at the end has nothing to escape and is kept as an ordinary character
        // by the else branch.
        if (line[i] == QLatin1Char('\\') && i + 1 < line.size())
            fields.last() += line[++i];
        else if (line[i] == QLatin1Char(':'))
            fields << QString();
        else
            fields.last() += line[i];
    }
    return fields;
}

QStringList keyOf(const ServerAddress& address)
{
    return {address.host, QString::number(address.port), address.database, address.user};
}

QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing or unreadable file reads as no lines, so password finds nothing and write starts a
    // new file; blank lines are dropped.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

ServerPasswordFile::ServerPasswordFile(QString path) : m_path(std::move(path)) {}

std::optional<QString> ServerPasswordFile::password(const ServerAddress& address) const
{
    for (const QString& line : linesOf(m_path)) {
        const QStringList fields = fieldsOf(line);
        // Only lines with exactly five fields count, and the first match wins; the port is
        // compared as the text QString::number gives.
        if (fields.size() == 5 && fields.mid(0, 4) == keyOf(address))
            return fields.at(4);
    }
    return std::nullopt;
}

void ServerPasswordFile::remember(const ServerAddress& address)
{
    write(address, address.password);
}

void ServerPasswordFile::forget(const ServerAddress& address)
{
    write(address, std::nullopt);
}

void ServerPasswordFile::write(const ServerAddress& address, const std::optional<QString>& password)
{
    QStringList kept;
    for (const QString& line : linesOf(m_path)) {
        const QStringList fields = fieldsOf(line);
        // Every other line, malformed ones included, is kept exactly as read.
        if (!(fields.size() == 5 && fields.mid(0, 4) == keyOf(address)))
            kept << line;
    }
    if (password) {
        QStringList fields;
        const QStringList line = keyOf(address) << *password;
        for (const QString& field : line)
            fields << escaped(field);
        kept << fields.join(QLatin1Char(':'));
    }
    // The owner only; libpq ignores a password file others can read.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QSaveFile file(m_path);
    // The && chain stops at the first failing step and any failure becomes a UserError; the second
    // setPermissions applies the owner-only mode to the committed file at m_path.
    const bool written = file.open(QIODevice::WriteOnly) && file.setPermissions(ownerOnly) &&
                         file.write((kept.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) >= 0 &&
                         file.commit() && QFile::setPermissions(m_path, ownerOnly);
    if (!written)
        throw UserError(QStringLiteral("Не удалось сохранить пароль сервера на этом компьютере."));
}

} // namespace vildo::db
