#pragma once

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace vildo {

// The few things the program answers from the command line before it opens a window or a database:
// "--version" and "--help" (also "-v", "-h"). Returns the exit code when it answered, nothing otherwise;
// every other argument is left to Qt (-platform, -style…).
std::optional<int> answerCommandLine(const QStringList& arguments, QTextStream& out);

} // namespace vildo
