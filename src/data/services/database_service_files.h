#pragma once

#include <QString>

// File steps of the database service that must not leave a half-copied database behind. Storage layer.
namespace vildo::database_files {

// Removes the engine's side files of a database: "-journal", "-wal" and "-shm". A rollback journal left
// beside a file is played into whatever file next has that name, so none may outlive the file it belongs to.
// False when one of them is still there.
bool removeSideFiles(const QString& path);
// Removes the file and its side files; false when any of them is still there.
bool removeWithSideFiles(const QString& path);
// Moves source over target in one step where the file system allows it; throws with the system's message.
void replaceFile(const QString& source, const QString& target);
// Copies source over target; throws with the system's message.
void copyOver(const QString& source, const QString& target);
// Puts the file's bytes on the disk; throws with the system's message.
void syncFile(const QString& path);
// Puts the folder's entries (a rename into it) on the disk; throws with the system's message. Where the
// system cannot flush a folder (Windows) this does nothing: its file system journals the rename itself.
void syncFolder(const QString& path);

} // namespace vildo::database_files
