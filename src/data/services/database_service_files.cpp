/*
 * Removes a database file and its engine side files, moves or copies one file over another, and
 * flushes a file or a folder to disk. The removal helpers return a flag instead of throwing, and
 * they try every path even after one delete fails. Rename, copy and the two syncs throw on the
 * first failure, carrying the system's own error code and message. On POSIX both syncs share one
 * helper that opens the path, repeats fsync while it is interrupted, and closes the descriptor
 * before throwing. On Windows only a file is flushed.
 */
#include "data/services/database_service_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vildo::database_files {

namespace {

bool removeIfThere(const QString& path)
{
    // A path that was never there also counts as removed, so a missing side file does not turn the
    // result false.
    return !QFileInfo::exists(path) || QFile::remove(path);
}

#ifndef Q_OS_WIN
void syncDescriptor(const QString& path, int flags)
{
    // O_CLOEXEC keeps the descriptor out of any child process started while it is open.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), path.toStdString());
    int rc = 0;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    // errno is saved before close(), which may overwrite it, so the error reported is the one from
    // fsync.
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        throw std::system_error(error, std::generic_category(), path.toStdString());
}
#endif

} // namespace

bool removeSideFiles(const QString& path)
{
    bool gone = true;
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        gone = removeIfThere(path + QLatin1String(suffix)) && gone;
    return gone;
}

bool removeWithSideFiles(const QString& path)
{
    // The side files are removed whether or not the main file could be.
    const bool fileGone = removeIfThere(path);
    return removeSideFiles(path) && fileGone;
}

void replaceFile(const QString& source, const QString& target)
{
    std::error_code error;
    // The error_code overload keeps std::filesystem from throwing its own exception type; UTF-16
    // paths keep non-Latin names intact.
    std::filesystem::rename(source.toStdU16String(), target.toStdU16String(), error);
    if (error)
        throw std::runtime_error(error.message());
}

void copyOver(const QString& source, const QString& target)
{
    std::error_code error;
    std::filesystem::copy_file(source.toStdU16String(), target.toStdU16String(),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        throw std::runtime_error(error.message());
}

void syncFile(const QString& path)
{
#ifdef Q_OS_WIN
    const QString native = QDir::toNativeSeparators(path);
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(native.utf16()), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::system_error(int(GetLastError()), std::system_category(), path.toStdString());
    const bool flushed = FlushFileBuffers(file);
    // The error code is read before CloseHandle so the flush's error is not replaced by the close.
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!flushed)
        throw std::system_error(int(error), std::system_category(), path.toStdString());
#else
    syncDescriptor(path, O_RDONLY);
#endif
}

void syncFolder(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
#else
    syncDescriptor(path, O_RDONLY | O_DIRECTORY);
#endif
}

} // namespace vildo::database_files
