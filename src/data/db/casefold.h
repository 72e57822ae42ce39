#pragma once

#include <QByteArray>

#include <string_view>

namespace vildo::db {

// Folds ASCII and the Cyrillic letters U+0400–U+045F straight in UTF-8, exactly as QString::toCaseFolded()
// does (they stay two bytes), and keeps the caseless signs of U+0080–U+00BF, U+2000–U+206F and № as they
// are; false at any other character, which is left to QString.
bool foldCyrillicAndAscii(const unsigned char* text, int length, QByteArray& folded);

// Orders two UTF-8 texts by their case-folded forms, as the CASEFOLD collation does: the folded QStrings
// compared, or the folded bytes when both fold in UTF-8 (below U+D800 UTF-8 bytes sort as UTF-16 units
// do).
int compareFolded(std::string_view a, std::string_view b);

} // namespace vildo::db
