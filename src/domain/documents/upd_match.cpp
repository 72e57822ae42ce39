#include "domain/documents/upd_match.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace vildo {

ProductNameIndex::ProductNameIndex(const QList<QPair<qint64, QString>>& products)
{
    m_ids.reserve(products.size());
    m_wordCounts.reserve(products.size());
    for (const auto& [id, name] : products) {
        const QStringList nameWords = words(name);
        const int slot = int(m_ids.size());
        m_ids.push_back(id);
        m_wordCounts.push_back(int(nameWords.size()));
        for (const QString& word : nameWords)
            m_byWord[word].append(slot);
    }
    m_shared.assign(m_ids.size(), 0);
}

QStringList ProductNameIndex::words(const QString& name)
{
    QStringList found;
    QString word;
    const auto flush = [&] {
        // "3,2%" stays one word with its comma; a single letter ("г", "с") says nothing.
        if (word.size() > 1 || (word.size() == 1 && word.at(0).isDigit()))
            found.append(word);
        word.clear();
    };
    const QString folded = name.toCaseFolded();
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const QChar c = folded.at(i);
        const bool decimalMark = (c == u',' || c == u'.') && !word.isEmpty() && word.back().isDigit() &&
                                 i + 1 < folded.size() && folded.at(i + 1).isDigit();
        if (c.isLetterOrNumber() || decimalMark) {
            // "930мл" is the number and the unit.
            if (!word.isEmpty() && word.back().isDigit() != c.isDigit() && !decimalMark &&
                word.back() != u',' && word.back() != u'.')
                flush();
            word.append(c == u'.' ? QChar(u',') : c);
        } else {
            flush();
        }
    }
    flush();
    found.removeDuplicates();
    return found;
}

QList<qint64> ProductNameIndex::closest(const QString& name, int limit) const
{
    // Words that half the catalogue shares ("мл", "1", "г") would make every product a candidate and say
    // little about which: only the rarer words count, unless a name has no other.
    if (limit <= 0)
        return {};
    const qsizetype common = std::max<qsizetype>(50, qsizetype(m_ids.size()) / 20);
    QList<const QList<int>*> lists;
    QList<const QList<int>*> commonLists;
    for (const QString& word : words(name)) {
        const auto found = m_byWord.constFind(word);
        if (found == m_byWord.cend())
            continue;
        (found->size() <= common ? lists : commonLists).append(&*found);
    }
    if (lists.isEmpty())
        lists = commonLists;
    // Counted in one array over the goods' slots, as a thousand lines against the whole catalogue add up.
    std::vector<int> touched;
    for (const QList<int>* slotList : std::as_const(lists)) {
        for (const int slot : *slotList) {
            if (m_shared[slot]++ == 0)
                touched.push_back(slot);
        }
    }
    struct Ranked
    {
        int shared;
        int words;
        qint64 id;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(touched.size());
    for (const int slot : touched) {
        ranked.push_back({m_shared[slot], m_wordCounts[slot], m_ids[slot]});
        m_shared[slot] = 0;
    }
    const auto better = [](const Ranked& a, const Ranked& b) {
        if (a.shared != b.shared)
            return a.shared > b.shared;
        if (a.words != b.words)
            return a.words < b.words;
        return a.id < b.id;
    };
    const auto last = ranked.begin() + std::min<std::ptrdiff_t>(limit, std::ptrdiff_t(ranked.size()));
    std::partial_sort(ranked.begin(), last, ranked.end(), better);
    QList<qint64> ids;
    for (auto it = ranked.begin(); it != last; ++it)
        ids.append(it->id);
    return ids;
}

} // namespace vildo
