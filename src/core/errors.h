#pragma once

#include <QString>

#include <stdexcept>

namespace vildo {

// A failure meant for the person at the till: one Russian sentence, shown as it stands.
class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A database file the program refuses to work with: what() says what is wrong and what to do, in Russian;
// technical() keeps the engine's own text for the details a support person reads.
class DatabaseRefused : public UserError
{
public:
    DatabaseRefused(const QString& message, const QString& technical)
        : UserError(message), m_technical(technical)
    {
    }
    QString technical() const { return m_technical; }

private:
    QString m_technical;
};

// Programming errors carry their own message; this keeps Russian texts intact in what().
inline std::invalid_argument argumentError(const QString& message)
{
    return std::invalid_argument(message.toStdString());
}

} // namespace vildo
