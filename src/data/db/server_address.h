#pragma once

// Storage layer: where a shop's books live when they are on a PostgreSQL server.

#include <QString>

namespace vildo::db {

// A server database. The password is held only here and in the connection: it is never logged, shown or
// written into a message (how a computer remembers it is ServerPasswordStore's business).
struct ServerAddress
{
    // A name or address; a folder (starting with "/") is a Unix socket on this computer.
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    // The root certificate that signs the server's own, for a server on another computer: the link is then
    // always encrypted and the server's name checked (sslmode=verify-full).
    QString rootCertificate;

    // This computer: a Unix socket or the loopback, where the link needs no encryption.
    bool isLocal() const;
};

} // namespace vildo::db
