// Storage layer: where this computer's program finds the shop's books.
#include "data/services/database_service_location.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace vildo {

namespace {

// libpq's password file escapes ':' and '\' with a backslash.
QString escaped(const QString& field)
{
    QString text = field;
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return text;
}

QStringList splitLine(const QString& line)
{
    QStringList fields{QString()};
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\\') && i + 1 < line.size())
            fields.last() += line[++i];
        else if (c == QLatin1Char(':'))
            fields << QString();
        else
            fields.last() += c;
    }
    return fields;
}

QStringList keyOf(const db::ServerAddress& server)
{
    return {server.host, QString::number(server.port), server.database, server.user};
}

QStringList passwordLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

const QString fileKind = QStringLiteral("file");
const QString serverKind = QStringLiteral("server");

} // namespace

BooksLocationStore::BooksLocationStore(QString configFolder) : m_folder(std::move(configFolder))
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString BooksLocationStore::settingsPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("location.ini"));
}

QString BooksLocationStore::passwordFilePath() const
{
    return QDir(m_folder).filePath(QStringLiteral("pgpass"));
}

BooksLocation BooksLocationStore::load() const
{
    BooksLocation location;
    QSettings settings(settingsPath(), QSettings::IniFormat);
    if (settings.value(QStringLiteral("books/kind")).toString() != serverKind)
        return location;
    location.kind = BooksLocation::Kind::server;
    db::ServerAddress& server = location.server;
    server.host = settings.value(QStringLiteral("server/host")).toString();
    server.port = settings.value(QStringLiteral("server/port"), 5432).toInt();
    server.database = settings.value(QStringLiteral("server/database")).toString();
    server.user = settings.value(QStringLiteral("server/user")).toString();
    server.rootCertificate = settings.value(QStringLiteral("server/root_certificate")).toString();
    for (const QString& line : passwordLines(passwordFilePath())) {
        const QStringList fields = splitLine(line);
        if (fields.size() == 5 && fields.mid(0, 4) == keyOf(server))
            server.password = fields[4];
    }
    return location;
}

void BooksLocationStore::save(const BooksLocation& location) const
{
    if (!QDir().mkpath(m_folder))
        throw UserError(QStringLiteral("Не удалось записать настройки подключения в папку %1.")
                            .arg(QDir::toNativeSeparators(m_folder)));
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        const bool onServer = location.kind == BooksLocation::Kind::server;
        settings.setValue(QStringLiteral("books/kind"), onServer ? serverKind : fileKind);
        if (onServer) {
            settings.setValue(QStringLiteral("server/host"), location.server.host);
            settings.setValue(QStringLiteral("server/port"), location.server.port);
            settings.setValue(QStringLiteral("server/database"), location.server.database);
            settings.setValue(QStringLiteral("server/user"), location.server.user);
            settings.setValue(QStringLiteral("server/root_certificate"), location.server.rootCertificate);
        }
        settings.sync();
        if (settings.status() != QSettings::NoError)
            throw UserError(QStringLiteral("Не удалось записать настройки подключения в файл %1.")
                                .arg(QDir::toNativeSeparators(settingsPath())));
    }
    if (location.kind != BooksLocation::Kind::server)
        return;

    QStringList lines;
    for (const QString& line : passwordLines(passwordFilePath())) {
        if (splitLine(line).mid(0, 4) != keyOf(location.server))
            lines << line;
    }
    if (!location.server.password.isEmpty()) {
        QStringList fields;
        for (const QString& field : keyOf(location.server))
            fields << escaped(field);
        fields << escaped(location.server.password);
        lines << fields.join(QLatin1Char(':'));
    }
    QSaveFile file(passwordFilePath());
    // libpq ignores a password file that others can read; so would anyone careful.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) >= 0 &&
                         file.commit();
    if (!written)
        throw UserError(QStringLiteral("Не удалось сохранить пароль сервера в файл %1.")
                            .arg(QDir::toNativeSeparators(passwordFilePath())));
}

db::ServerAddress parseServerOption(const QString& text)
{
    db::ServerAddress server;
    for (const QString& pair : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        if (key == QStringLiteral("host"))
            server.host = value;
        else if (key == QStringLiteral("port") && value.toInt() > 0)
            server.port = value.toInt();
        else if (key == QStringLiteral("dbname"))
            server.database = value;
        else if (key == QStringLiteral("user"))
            server.user = value;
        else if (key == QStringLiteral("sslrootcert"))
            server.rootCertificate = value;
        else if (key == QStringLiteral("password"))
            throw UserError(
                QStringLiteral("Пароль сервера в командной строке видят другие пользователи компьютера — "
                               "введите его на экране запуска."));
        else
            throw UserError(
                QStringLiteral("Не понятно «%1» в описании сервера — пишите host=…, port=…, dbname=…, "
                               "user=… и sslrootcert=….")
                    .arg(pair));
    }
    if (server.host.isEmpty() || server.database.isEmpty() || server.user.isEmpty())
        throw UserError(QStringLiteral("В описании сервера нужны host=…, dbname=… и user=…."));
    return server;
}

} // namespace vildo
