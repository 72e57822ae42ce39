/*
 * Spells whole numbers and rouble amounts in Russian words. moneyInWords splits the amount into
 * roubles and kopecks. It spells the roubles through numberInWords and uses pluralForm to choose
 * the noun forms. numberInWords cuts a number into three-digit groups, spells each with
 * chunkInWords and adds the group's scale word. Thousands are spelled in the feminine.
 */
#include "domain/documents/money_in_words.h"

#include <QStringList>

#include <array>

namespace vildo {

namespace {

// The three noun forms a scale word takes after 1, after 2–4 and after the other numbers, as
// pluralForm chooses them.
struct Scale
{
    const char16_t* one;
    const char16_t* few;
    const char16_t* many;
};

// Group 1 upwards. Groups past the billions keep their words too: without them a trillion would read
// "один рублей".
constexpr std::array<Scale, 6> scales = {{
    {u"тысяча", u"тысячи", u"тысяч"},
    {u"миллион", u"миллиона", u"миллионов"},
    {u"миллиард", u"миллиарда", u"миллиардов"},
    {u"триллион", u"триллиона", u"триллионов"},
    {u"квадриллион", u"квадриллиона", u"квадриллионов"},
    {u"квинтиллион", u"квинтиллиона", u"квинтиллионов"},
}};

constexpr std::array<const char16_t*, 10> hundreds = {u"",          u"сто",      u"двести",   u"триста",
                                                      u"четыреста", u"пятьсот",  u"шестьсот", u"семьсот",
                                                      u"восемьсот", u"девятьсот"};
constexpr std::array<const char16_t*, 10> teens = {
    u"десять",     u"одиннадцать", u"двенадцать", u"тринадцать",   u"четырнадцать",
    u"пятнадцать", u"шестнадцать", u"семнадцать", u"восемнадцать", u"девятнадцать"};
constexpr std::array<const char16_t*, 10> tens = {
    u"",          u"",           u"двадцать",  u"тридцать",    u"сорок",
    u"пятьдесят", u"шестьдесят", u"семьдесят", u"восемьдесят", u"девяносто"};
constexpr std::array<const char16_t*, 10> units = {u"",     u"один",  u"два",  u"три",    u"четыре",
                                                   u"пять", u"шесть", u"семь", u"восемь", u"девять"};

QString text(const char16_t* words)
{
    return QString::fromUtf16(words);
}

} // namespace

QString pluralForm(quint64 count, const QString& one, const QString& few, const QString& many)
{
    // Checked before the last digit: 11–14 take the "many" form even though they end in 1–4, so
    // 112 gives "many".
    const quint64 lastTwo = count % 100;
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    const quint64 last = count % 10;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}

QString chunkInWords(int group, bool feminine)
{
    QStringList words;
    // The % 10 keeps the index inside the array, and callers pass groups below 1000.
    if (group >= 100)
        words << text(hundreds[group / 100 % 10]);
    const int rest = group % 100;
    // 10–19 are single words, so no unit follows: 215 gives "двести пятнадцать".
    if (rest >= 10 && rest <= 19) {
        words << text(teens[rest - 10]);
    } else {
        if (rest >= 20)
            words << text(tens[rest / 10]);
        const int unit = rest % 10;
        if (unit == 1 && feminine)
            words << QStringLiteral("одна");
        else if (unit == 2 && feminine)
            words << QStringLiteral("две");
        else if (unit > 0)
            words << text(units[unit]);
    }
    return words.join(QLatin1Char(' '));
}

QString numberInWords(quint64 number)
{
    if (number == 0)
        return QStringLiteral("ноль");
    QList<int> groups;
    // Groups are stored lowest first: 2001 gives [1, 2].
    for (quint64 rest = number; rest > 0; rest /= 1000)
        groups.append(int(rest % 1000));
    QStringList words;
    for (qsizetype index = groups.size() - 1; index >= 0; --index) {
        const int group = groups[index];
        if (group == 0)
            continue;
        // Only group index 1 (thousands) is feminine: 2001 reads "две тысячи один". Zero groups
        // are skipped along with their scale word.
        words << chunkInWords(group, index == 1);
        if (index > 0) {
            const Scale& scale = scales[size_t(index - 1)];
            words << pluralForm(quint64(group), text(scale.one), text(scale.few), text(scale.many));
        }
    }
    return words.join(QLatin1Char(' '));
}

QString moneyInWords(const Money& amount)
{
    const qint64 minor = amount.minor();
    // The magnitude in unsigned arithmetic: the most negative amount has no positive counterpart in qint64.
    const quint64 magnitude = minor < 0 ? quint64(-(minor + 1)) + 1 : quint64(minor);
    const quint64 rubles = magnitude / 100;
    const quint64 kopecks = magnitude % 100;
    QStringList words;
    if (minor < 0)
        words << QStringLiteral("минус");
    // Kopecks stay as two digits with a leading zero, 5 giving "05", and their noun follows the
    // same plural rule as the roubles.
    words << numberInWords(rubles)
          << pluralForm(rubles, QStringLiteral("рубль"), QStringLiteral("рубля"), QStringLiteral("рублей"))
          << QStringLiteral("%1").arg(kopecks, 2, 10, QLatin1Char('0'))
          << pluralForm(kopecks, QStringLiteral("копейка"), QStringLiteral("копейки"),
                        QStringLiteral("копеек"));
    QString result = words.join(QLatin1Char(' '));
    // Safe to index: the result always holds at least the rouble words, "ноль" included.
    result[0] = result[0].toUpper();
    return result;
}

} // namespace vildo
