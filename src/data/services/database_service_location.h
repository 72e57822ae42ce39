#pragma once

// Storage layer: where this computer's program finds the shop's books — its own file, or the shop's server.
// Kept per user and computer, never in the shop's database: each till decides for itself.

#include "data/db/server_address.h"

#include <QString>

#include <optional>

namespace vildo {

struct BooksLocation
{
    enum class Kind
    {
        // «Этот компьютер хранит базу»: the file in the data folder, as a single till always had.
        file,
        // «Подключиться к серверу магазина».
        server,
    };
    Kind kind = Kind::file;
    // Meaningful for a server only; its password is remembered apart (see BooksLocationStore).
    db::ServerAddress server;
};

// Reads and writes the choice in the program's local settings ("location.ini" in the configuration folder).
// The server's password goes into libpq's password file ("pgpass" beside it, owner-only permissions, in the
// format psql reads: host:port:database:user:password), never into the settings file, a log or a message.
class BooksLocationStore
{
public:
    // configFolder: where both files live; empty means the user's configuration folder of the program.
    explicit BooksLocationStore(QString configFolder = {});

    // The remembered choice with the password filled in from the password file; the file when nothing is
    // remembered or the settings cannot be read.
    BooksLocation load() const;
    // Remembers the choice; a server's password replaces the line for the same host, port, database and
    // user in the password file (an empty password removes it). Fails with a sentence when the folder
    // cannot be written.
    void save(const BooksLocation& location) const;

    // The cash register this computer sells on at the shop's server named `books` (as the database service
    // names it: user@host:port/database); none before its first start there. A failed write is not an error:
    // the till only gets a new register at its next start.
    std::optional<qint64> cashRegister(const QString& books) const;
    void saveCashRegister(const QString& books, qint64 id) const;

    QString settingsPath() const;
    QString passwordFilePath() const;

private:
    QString m_folder;
};

// A server named on the command line in libpq's words: "host=… port=… dbname=… user=… sslrootcert=…".
// A password there is refused (others on the computer can read a command line): it is asked on the start-up
// screen or read from the password file. Fails with one Russian sentence on an unknown word or missing part.
db::ServerAddress parseServerOption(const QString& text);

} // namespace vildo
