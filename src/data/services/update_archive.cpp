/*
 * Unpacks an update zip with libzip in two passes. The first pass opens the archive with
 * consistency checks and validates every entry: no links, no absolute, drive or ".." paths,
 * nothing resolving outside the destination, and declared sizes summed against a limit scaled from
 * the archive's own size. The second pass writes each entry, never past its declared size, and
 * records every file and folder it creates in an Unpacked guard, which deletes them again if
 * anything throws.
 */
#include "data/services/update_archive.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <zip.h>

#include <algorithm>

#include <sys/stat.h>

namespace vildo {

namespace {

// Sentences thrown as UserError and shown to the user as they are.
const QString badArchive = QStringLiteral("Архив обновления повреждён. Установка отменена.");
const QString unsafeEntry =
    QStringLiteral("Архив обновления содержит недопустимый путь. Установка отменена.");
const QString unpackedTooLarge =
    QStringLiteral("Распакованное обновление оказалось слишком большим. Установка отменена.");
const QString cannotWriteArchive = QStringLiteral("Не удалось сохранить обновление на диск");

// A stored entry name is safe when it stays inside the folder it is unpacked into.
bool isSafeEntryName(const QString& name)
{
    // Refuses empty names, names starting with either slash, and any colon, which covers drive
    // letters such as "C:x".
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\') || name.contains(u':'))
        return false;
    for (const QString& part :
         name.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

// Owns the archive handle; zip_discard closes it without writing anything, on every return and
// throw.
struct ZipArchive
{
    zip_t* handle = nullptr;
    ~ZipArchive()
    {
        if (handle)
            zip_discard(handle);
    }
};

// Closes the entry stream on scope exit, including when a write fails midway.
struct ZipFile
{
    zip_file_t* handle = nullptr;
    ~ZipFile()
    {
        if (handle)
            zip_fclose(handle);
    }
};

// The files and folders one unpacking made, removed again unless it succeeds.
class Unpacked
{
public:
    // On failure, files go first, then folders innermost first, so each rmdir finds its folder
    // empty; rmdir leaves alone a folder that still holds anything.
    ~Unpacked()
    {
        if (m_kept)
            return;
        for (const QString& file : std::as_const(m_files))
            QFile::remove(file);
        for (auto it = m_folders.crbegin(); it != m_folders.crend(); ++it)
            QDir().rmdir(*it);
    }

    void keep() { m_kept = true; }

    // Records only the folders that did not exist before, so cleanup never removes one that was
    // already there. Example: with /tmp present, makeFolder("/tmp/a/b") records "/tmp/a" then
    // "/tmp/a/b".
    bool makeFolder(const QString& path)
    {
        QStringList missing;
        for (QString folder = QDir::cleanPath(path); !QFileInfo::exists(folder);) {
            missing.prepend(folder);
            const QString parent = QFileInfo(folder).path();
            if (parent == folder)
                break; // a drive that is not there
            folder = parent;
        }
        // The folders are recorded even when mkpath fails partway, so the ones it did make are
        // still removed.
        const bool made = QDir().mkpath(path);
        m_folders += missing;
        return made;
    }

    void addFile(const QString& path) { m_files.append(path); }

private:
    QStringList m_files;
    QStringList m_folders; // outermost first
    bool m_kept = false;
};

} // namespace

void extractUpdateArchive(const QString& archivePath, const QString& destination)
{
    int error = 0;
    ZipArchive archive{
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error)};
    if (!archive.handle)
        throw UserError(badArchive);
    const zip_int64_t count = zip_get_num_entries(archive.handle, 0);
    if (count < 0)
        throw UserError(badArchive);
    // Checked before any entry is looked at, so a huge count costs no work.
    if (count > UnpackLimits::maxEntries)
        throw UserError(unpackedTooLarge);
    // Absolute and cleaned, so the prefix test below compares like with like.
    const QString root = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
    // Example: a 30 MB archive may unpack to 600 MB; a 10 KB one is raised to the 1 MiB floor; a
    // 200 MB one is held to the 2 GiB ceiling.
    const qint64 limit =
        std::min(std::max(QFileInfo(archivePath).size() * UnpackLimits::ratio, UnpackLimits::floor),
                 UnpackLimits::ceiling);

    // Every entry is checked before the first byte is written.
    struct Entry
    {
        zip_uint64_t index;
        QString target; // ends with "/" for a folder
        qint64 size;    // as the archive declares it
    };
    QList<Entry> entries;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        // ZIP_FL_ENC_GUESS returns the name as UTF-8, guessing the encoding of names not flagged
        // as UTF-8.
        const char* rawName = zip_get_name(archive.handle, index, ZIP_FL_ENC_GUESS);
        if (!rawName)
            throw UserError(badArchive);
        const QString name = QString::fromUtf8(rawName);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // For archives made on Unix the upper 16 bits of the external attributes hold the file
        // mode; any link refuses the whole archive.
        if (zip_file_get_external_attributes(archive.handle, index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && S_ISLNK((attributes >> 16) & 0xFFFF))
            throw UserError(unsafeEntry);
        if (!isSafeEntryName(name))
            throw UserError(unsafeEntry);
        // A second check after normalising: the cleaned path must lie strictly under root, so an
        // entry naming root itself, such as ".", is refused too. Example: root "/tmp/u" and name
        // "bin\app.exe" give "/tmp/u/bin/app.exe".
        const QString target = QDir::cleanPath(root + u'/' + QString(name).replace(u'\\', u'/'));
        if (!target.startsWith(root + u'/'))
            throw UserError(unsafeEntry);
        zip_stat_t declared;
        zip_stat_init(&declared);
        // An entry whose unpacked size is not known cannot be counted, so the archive counts as
        // damaged.
        if (zip_stat_index(archive.handle, index, 0, &declared) != 0 || !(declared.valid & ZIP_STAT_SIZE))
            throw UserError(badArchive);
        // Compared one by one first, so the sum cannot overflow.
        if (declared.size > static_cast<zip_uint64_t>(limit))
            throw UserError(unpackedTooLarge);
        total += static_cast<qint64>(declared.size);
        if (total > limit)
            throw UserError(unpackedTooLarge);
        // cleanPath drops a trailing slash, so it is put back to mark a folder for the second
        // pass.
        entries.append({index, target + (name.endsWith(u'/') ? QStringLiteral("/") : QString()),
                        static_cast<qint64>(declared.size)});
    }

    // Created before the first write, so its destructor undoes every file and folder made if
    // anything below throws.
    Unpacked unpacked;
    if (!unpacked.makeFolder(root))
        throw UserError(cannotWriteArchive);
    for (const Entry& entry : entries) {
        if (entry.target.endsWith(u'/')) {
            if (!unpacked.makeFolder(entry.target))
                throw UserError(cannotWriteArchive);
            continue;
        }
        // Parent folders are made even when the archive lists no folder entries for them.
        if (!unpacked.makeFolder(QFileInfo(entry.target).absolutePath()))
            throw UserError(cannotWriteArchive);
        ZipFile file{zip_fopen_index(archive.handle, entry.index, 0)};
        if (!file.handle)
            throw UserError(badArchive);
        QFile out(entry.target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw UserError(cannotWriteArchive);
        // Recorded right after opening, so an empty or half-written file is removed on failure
        // too.
        unpacked.addFile(entry.target);
        char buffer[64 * 1024];
        qint64 written = 0;
        zip_int64_t read = 0;
        while ((read = zip_fread(file.handle, buffer, sizeof buffer)) > 0) {
            // The data may run on past what the archive declared: nothing past that is written.
            if (written + read > entry.size)
                throw UserError(unpackedTooLarge);
            if (out.write(buffer, read) != read)
                throw UserError(cannotWriteArchive);
            written += read;
        }
        // A read error or fewer bytes than declared means a damaged entry; the exact match also
        // covers zero-byte files.
        if (read < 0 || written != entry.size)
            throw UserError(badArchive);
    }
    // Only here, with every entry complete, is the unpacked tree kept.
    unpacked.keep();
}

} // namespace vildo
