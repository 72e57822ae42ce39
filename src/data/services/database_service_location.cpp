// Storage layer: where this computer's program finds the shop's books.
#include "data/services/database_service_location.h"

#include "core/errors.h"
#include "data/db/server_password_file.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace vildo {

namespace {

// These are the values of books/kind. load() treats anything other than serverKind as the file,
// including a missing key.
const QString fileKind = QStringLiteral("file");
const QString serverKind = QStringLiteral("server");

// A server's name holds '/', which settings read as a group.
QString registerKey(const QString& books)
{
    // Hex of the UTF-8 bytes keeps separators out of the key. For example, "a/b" becomes
    // cash_registers/612f62.
    return QStringLiteral("cash_registers/") + QString::fromLatin1(books.toUtf8().toHex());
}

} // namespace

BooksLocationStore::BooksLocationStore(QString configFolder) : m_folder(std::move(configFolder))
{
    // An empty folder falls back to Qt's per-user configuration location for the application.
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
    // A missing or unreadable settings file gives an empty value here, so the default file
    // location is returned.
    if (settings.value(QStringLiteral("books/kind")).toString() != serverKind)
        return location;
    location.kind = BooksLocation::Kind::server;
    db::ServerAddress& server = location.server;
    server.host = settings.value(QStringLiteral("server/host")).toString();
    // 5432 is used when no port is stored.
    server.port = settings.value(QStringLiteral("server/port"), 5432).toInt();
    server.database = settings.value(QStringLiteral("server/database")).toString();
    server.user = settings.value(QStringLiteral("server/user")).toString();
    server.rootCertificate = settings.value(QStringLiteral("server/root_certificate")).toString();
    // The password line is looked up by the address just read; when no line matches, the password
    // stays empty.
    server.password = db::ServerPasswordFile(passwordFilePath()).password(server).value_or(QString());
    return location;
}

void BooksLocationStore::save(const BooksLocation& location) const
{
    if (!QDir().mkpath(m_folder))
        throw UserError(QStringLiteral("Не удалось записать настройки подключения в папку %1.")
                            .arg(QDir::toNativeSeparators(m_folder)));
    {
        // The scope makes this settings object go out of scope before the password file is
        // touched.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        const bool onServer = location.kind == BooksLocation::Kind::server;
        settings.setValue(QStringLiteral("books/kind"), onServer ? serverKind : fileKind);
        // For a file location only the kind is written. Server keys from an earlier server choice
        // stay in the file, but load() ignores them.
        if (onServer) {
            settings.setValue(QStringLiteral("server/host"), location.server.host);
            settings.setValue(QStringLiteral("server/port"), location.server.port);
            settings.setValue(QStringLiteral("server/database"), location.server.database);
            settings.setValue(QStringLiteral("server/user"), location.server.user);
            settings.setValue(QStringLiteral("server/root_certificate"), location.server.rootCertificate);
        }
        // Writing now makes a failure visible in status(), so it reaches the user instead of being
        // lost when the object is destroyed.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            throw UserError(QStringLiteral("Не удалось записать настройки подключения в файл %1.")
                                .arg(QDir::toNativeSeparators(settingsPath())));
    }
    // The password file is left untouched for a file location.
    if (location.kind != BooksLocation::Kind::server)
        return;

    db::ServerPasswordFile passwords(passwordFilePath());
    // An empty password forgets this address's line instead of storing an empty password.
    if (location.server.password.isEmpty())
        passwords.forget(location.server);
    else
        passwords.remember(location.server);
}

std::optional<qint64> BooksLocationStore::cashRegister(const QString& books) const
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    bool ok = false;
    const qint64 id = settings.value(registerKey(books)).toLongLong(&ok);
    // A missing key, a value that is not a number, and zero or negative ids all read as no
    // register yet.
    if (!ok || id <= 0)
        return std::nullopt;
    return id;
}

void BooksLocationStore::saveCashRegister(const QString& books, qint64 id) const
{
    // Neither mkpath's result nor the settings status is checked here.
    QDir().mkpath(m_folder);
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(registerKey(books), id);
}

db::ServerAddress parseServerOption(const QString& text)
{
    db::ServerAddress server;
    // Words are split on spaces, so a value cannot itself contain a space.
    for (const QString& pair : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        // section(…, 1) keeps everything after the first '=', so a value may itself contain '='.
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
    // Port and root certificate may be left out; host, dbname and user may not.
    if (server.host.isEmpty() || server.database.isEmpty() || server.user.isEmpty())
        throw UserError(QStringLiteral("В описании сервера нужны host=…, dbname=… и user=…."));
    return server;
}

} // namespace vildo
