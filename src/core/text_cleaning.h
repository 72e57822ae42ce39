#pragma once

// Core values: names and search texts as they are kept, whatever was pasted or imported.

#include <QString>

namespace vildo {

// A search longer than this is cut to its first characters: no name is that long, and the engine refuses
// LIKE patterns of many thousands of characters.
inline constexpr qsizetype maxSearchLength = 100;

// A name fit to store, list and print on one line: control characters (C0, DEL, C1) and the invisible
// marks that reorder text (bidirectional embeddings, overrides, isolates and marks, and the byte-order
// mark) are dropped; tabs, line breaks and other spaces become one plain space; the ends are trimmed.
// A right-to-left override would otherwise print "касса" as "ассак" on a receipt.
QString cleanName(const QString& text);

// What was typed into a search field, cleaned as a name and cut to maxSearchLength characters.
QString cleanSearch(const QString& text);

} // namespace vildo
