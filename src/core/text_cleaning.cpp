#include "core/text_cleaning.h"

namespace vildo {

namespace {

bool isInvisibleControl(char16_t ch)
{
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || ch == 0x061C || ch == 0x200E || ch == 0x200F ||
           (ch >= 0x202A && ch <= 0x202E) || (ch >= 0x2066 && ch <= 0x2069) || ch == 0xFEFF;
}

bool isSpacing(char16_t ch)
{
    // Tabs and line breaks are C0 characters but separate words: they become spaces, not nothing.
    return ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == 0x0B || ch == 0x0C || ch == 0x85 ||
           QChar::isSpace(ch);
}

} // namespace

QString cleanName(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if (isSpacing(code)) {
            pendingSpace = !clean.isEmpty();
            continue;
        }
        if (isInvisibleControl(code))
            continue;
        if (pendingSpace) {
            clean += QLatin1Char(' ');
            pendingSpace = false;
        }
        clean += ch;
    }
    return clean;
}

QString cleanSearch(const QString& text)
{
    QString clean = cleanName(text).left(maxSearchLength);
    // Cutting may leave half of a surrogate pair or a trailing space.
    if (!clean.isEmpty() && clean.back().isHighSurrogate())
        clean.chop(1);
    return clean.trimmed();
}

} // namespace vildo
