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

// Programming errors carry their own message; this keeps Russian texts intact in what().
inline std::invalid_argument argumentError(const QString& message)
{
    return std::invalid_argument(message.toStdString());
}

} // namespace vildo
