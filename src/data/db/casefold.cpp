/*
 * Orders UTF-8 texts case-insensitively. The fast path folds ASCII and basic Cyrillic in place in
 * the bytes, and it refuses any other character so the caller can fall back to QString folding.
 * The folded output is always the same length as the input. compareFolded uses the fast path when
 * both texts pass and compares the folded bytes; otherwise it compares QString case-folded forms.
 */
#include "data/db/casefold.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace vildo::db {

bool foldCyrillicAndAscii(const unsigned char* text, int length, QByteArray& folded)
{
    folded.resize(length);
    char* out = folded.data();
    const auto continuation = [&](int at) { return at < length && (text[at] & 0xC0) == 0x80; };
    for (int i = 0; i < length; ++i) {
        const unsigned char c = text[i];
        if (c < 0x80) {
            // Only A–Z change, by +32; other ASCII bytes are copied.
            out[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            continue;
        }
        // 0xC2 0xB5 (µ) is left to the Cyrillic check below, which refuses it, so QString folds
        // it.
        if (c == 0xC2 && continuation(i + 1) && text[i + 1] != 0xB5) {
            // U+0080–U+00BF: signs and quotes without case («», °, №-like marks); µ folds to μ.
            out[i] = char(c);
            out[i + 1] = char(text[i + 1]);
            ++i;
            continue;
        }
        if (c == 0xE2 && continuation(i + 1) && continuation(i + 2)) {
            // Dashes, quotes and spaces of U+2000–U+206F, and №, have no case either.
            const int code = ((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
            // For example, № is U+2116, the bytes E2 84 96; other three-byte characters are
            // refused.
            if ((code < 0x2000 || code > 0x206F) && code != 0x2116)
                return false;
            std::memcpy(out + i, text + i, 3);
            i += 2;
            continue;
        }
        if ((c != 0xD0 && c != 0xD1) || !continuation(i + 1))
            return false;
        int code = ((c & 0x1F) << 6) | (text[i + 1] & 0x3F);
        // A D0 or D1 lead gives U+0400–U+047F, and only codes up to U+045F are folded here.
        if (code > 0x045F)
            return false;
        // For example, А (U+0410, D0 90) becomes U+0430 and is written as D0 B0 (а); Ѐ–Џ move by
        // 0x50 into U+0450–U+045F.
        if (code >= 0x0410 && code <= 0x042F)
            code += 0x20;
        else if (code <= 0x040F)
            code += 0x50;
        out[i] = char(0xC0 | (code >> 6));
        out[i + 1] = char(0x80 | (code & 0x3F));
        ++i;
    }
    return true;
}

int compareFolded(std::string_view a, std::string_view b)
{
    // The buffers are reused between calls and kept per thread, so concurrent comparisons do not
    // share them.
    thread_local QByteArray foldedA, foldedB;
    if (foldCyrillicAndAscii(reinterpret_cast<const unsigned char*>(a.data()), int(a.size()), foldedA) &&
        foldCyrillicAndAscii(reinterpret_cast<const unsigned char*>(b.data()), int(b.size()), foldedB)) {
        const size_t common = std::min(a.size(), b.size());
        // memcmp compares unsigned bytes and may return any negative or positive value, not only
        // -1 and 1.
        const int order = common > 0 ? std::memcmp(foldedA.constData(), foldedB.constData(), common) : 0;
        if (order != 0)
            return order;
        // Because folding keeps lengths, the input sizes equal the folded sizes, and on an equal
        // prefix the shorter text sorts first.
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    }
    const QString left = QString::fromUtf8(a.data(), qsizetype(a.size())).toCaseFolded();
    const QString right = QString::fromUtf8(b.data(), qsizetype(b.size())).toCaseFolded();
    return left.compare(right);
}

} // namespace vildo::db
