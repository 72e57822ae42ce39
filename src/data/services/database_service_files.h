#pragma once

#include <QString>

// File steps of the database service that must not leave a half-copied database behind.
namespace vildo::database_files {

// Removes the file and the engine's "-wal" and "-shm" files beside it.
void removeWithJournal(const QString& path);
// Moves source over target in one step where the file system allows it; throws with the system's message.
void replaceFile(const QString& source, const QString& target);
// Copies source over target; throws with the system's message.
void copyOver(const QString& source, const QString& target);

} // namespace vildo::database_files
