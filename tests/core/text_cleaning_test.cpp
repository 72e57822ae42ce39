/*
 * Checks cleanName and cleanSearch. Names lose bidirectional marks, other controls and a leading
 * byte-order mark. Any run of whitespace becomes one space and the ends are trimmed, while letters
 * of every script, signs and emoji stay. cleanSearch cleans the same way, then cuts to
 * maxSearchLength on whole characters without a trailing space.
 */
#include "core/text_cleaning.h"

#include <gtest/gtest.h>

namespace vildo {
namespace {

// Builds the text from UTF-16, so each escape in a case is exactly the one code unit or surrogate
// pair it names.
QString u(const char16_t* text)
{
    return QString::fromUtf16(text);
}

TEST(TextCleaning, NamesLoseInvisibleMarksAndKeepOneSpaceBetweenWords)
{
    struct Case
    {
        // A description of the rule, printed when its case fails.
        const char* what;
        QString typed;
        QString stored;
    };
    // Controls such as NUL vanish without leaving a gap ("Мо", NUL, "ло" gives "Моло"), while tab
    // and line breaks become word separators. Removal happens before spaces fold, so NUL between
    // two spaces leaves one space.
    const Case cases[] = {
        {"a right-to-left override would print the word backwards", u(u"\u202Eкасса"), u(u"касса")},
        {"every bidirectional embedding, override, isolate and mark",
         u(u"\u202Aа\u202Bб\u202Cв\u202Dг\u202Eд\u2066е\u2067ж\u2068з\u2069и\u200Eк\u200Fл\u061Cм"),
         u(u"абвгдежзиклм")},
        {"NUL, other C0, DEL and C1 controls", QStringLiteral("Мо") + QChar(0) + u(u"ло\u0001к\u007Fо\u009B"),
         u(u"Молоко")},
        {"tabs and line breaks separate words", QStringLiteral("Хлеб\tбелый\r\nнарезной\nбатон"),
         u(u"Хлеб белый нарезной батон")},
        {"runs of spaces fold, the ends go", u(u"  Сыр \u00A0 \u2003российский\u3000 "),
         u(u"Сыр российский")},
        {"a control between spaces leaves one space", QStringLiteral("Чай ") + QChar(0) + u(u" чёрный"),
         u(u"Чай чёрный")},
        {"a byte-order mark pasted in front", u(u"\uFEFFКофе"), u(u"Кофе")},
        {"letters of any script, signs and emoji stay", u(u"Café «Ёлка» 3,2% № 5 \U0001F34E עברית"),
         u(u"Café «Ёлка» 3,2% № 5 \U0001F34E עברית")},
        {"nothing but marks is empty", u(u"\u202E\t\u200F "), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanName(c.typed), c.stored) << c.what;
}

TEST(TextCleaning, SearchesAreCleanedAndCutToTheirFirstHundredCharacters)
{
    EXPECT_EQ(cleanSearch(QChar(0) + u(u" Мол\u202Eоко ")), u(u"Молоко"));
    // The cut is counted after cleaning, so 500 NULs in front take none of the length.
    EXPECT_EQ(cleanSearch(QString(100000, QLatin1Char('a'))), QString(maxSearchLength, QLatin1Char('a')));
    // Controls before the cut do not count towards it.
    EXPECT_EQ(cleanSearch(QString(500, QChar(0)) + QStringLiteral("Чай")), u(u"Чай"));
    // The cut never leaves half of a character or a space at the end.
    const QString emoji = QString(maxSearchLength - 1, QLatin1Char('x')) + u(u"\U0001F34E");
    // The emoji's two code units would straddle the cut, so the whole emoji is dropped and 99 x's
    // remain.
    EXPECT_EQ(cleanSearch(emoji), QString(maxSearchLength - 1, QLatin1Char('x')));
    const QString spaced = QString(maxSearchLength - 1, QLatin1Char('x')) + QStringLiteral(" y");
    // The cut would end on the space before "y", and that space is removed.
    EXPECT_EQ(cleanSearch(spaced), QString(maxSearchLength - 1, QLatin1Char('x')));
}

} // namespace
} // namespace vildo
