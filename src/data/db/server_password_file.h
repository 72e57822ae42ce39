#pragma once

// Storage layer: how a computer remembers the password of its shop's server between starts.

#include "data/db/server_address.h"

#include <QString>

#include <optional>

namespace vildo::db {

// Where the server's password is kept for the next start. The password never goes anywhere else: not into
// the settings, a log or a message.
class ServerPasswordStore
{
public:
    virtual ~ServerPasswordStore() = default;
    // The password kept for this server, database and user.
    virtual std::optional<QString> password(const ServerAddress& address) const = 0;
    // Keeps address.password, replacing what was kept for the same server, database and user.
    virtual void remember(const ServerAddress& address) = 0;
    virtual void forget(const ServerAddress& address) = 0;
};

// libpq's own password file ("host:port:database:user:password" per line), readable by the owner only:
// the format every PostgreSQL tool reads, so an administrator can inspect or clear it with a text editor.
class ServerPasswordFile : public ServerPasswordStore
{
public:
    explicit ServerPasswordFile(QString path);

    std::optional<QString> password(const ServerAddress& address) const override;
    void remember(const ServerAddress& address) override;
    void forget(const ServerAddress& address) override;

    QString path() const { return m_path; }

private:
    void write(const ServerAddress& address, const std::optional<QString>& password);

    QString m_path;
};

} // namespace vildo::db
