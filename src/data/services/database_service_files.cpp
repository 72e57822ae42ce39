#include "data/services/database_service_files.h"

#include <QFile>

#include <filesystem>
#include <stdexcept>

namespace vildo::database_files {

void removeWithJournal(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

void replaceFile(const QString& source, const QString& target)
{
    std::error_code error;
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

} // namespace vildo::database_files
