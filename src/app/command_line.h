#pragma once

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace vildo {

// The few things the program answers from the command line before it opens a window or a database:
// "--version" and "--help" (also "-v", "-h"). Returns the exit code when it answered, nothing otherwise;
// every other argument is left to Qt (-platform, -style…).
std::optional<int> answerCommandLine(const QStringList& arguments, QTextStream& out);

// Where the books are for this start, when the command line says so: "--server <description>" (the shop's
// server, remembered for the next starts) or "--file" (this computer's file, remembered too).
struct BooksChoice
{
    bool file = false;
    // "--choose": the start-up screen asks where the books are before anything opens.
    bool choose = false;
    // The text after --server, in libpq's words ("host=… dbname=… user=…"); empty when not given.
    QString server;
};
BooksChoice booksChoice(const QStringList& arguments);

} // namespace vildo
