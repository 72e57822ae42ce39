#pragma once
// Output services layer: unpacking a downloaded update archive into its staging folder, within bounds.

#include <QString>

namespace vildo {

// An archive unpacks to at most `ratio` times its own size (a program compresses to about a third of
// itself; a zip bomb to a thousandth), at least `floor` for a small archive and never past `ceiling`.
struct UnpackLimits
{
    static constexpr qint64 ratio = 20;
    static constexpr qint64 floor = 1LL << 20;
    static constexpr qint64 ceiling = 2LL << 30;
    static constexpr qint64 maxEntries = 20'000;
};

// Unpacks the archive into destination. Refused before anything is written: an entry whose path would
// leave the folder, a link, more entries or more declared bytes than the limits allow. While writing, an
// entry that yields more than its declared size stops the unpacking (the sizes in an archive can lie). On
// any failure the files and folders it made are removed again, and the sentence is the user's.
void extractUpdateArchive(const QString& archivePath, const QString& destination);

} // namespace vildo
