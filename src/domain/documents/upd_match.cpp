#include "domain/documents/upd_match.h"

#include <QSet>

#include <algorithm>

namespace vildo {

ProductNameIndex::ProductNameIndex(const QList<QPair<qint64, QString>>& products)
{
    for (const auto& [id, name] : products) {
        const QStringList nameWords = words(name);
        m_wordCount.insert(id, int(nameWords.size()));
        for (const QString& word : nameWords)
            m_byWord[word].append(id);
    }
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
    QHash<qint64, int> shared;
    for (const QString& word : words(name)) {
        for (const qint64 id : m_byWord.value(word))
            ++shared[id];
    }
    QList<qint64> ids = shared.keys();
    std::sort(ids.begin(), ids.end(), [&](qint64 a, qint64 b) {
        if (shared.value(a) != shared.value(b))
            return shared.value(a) > shared.value(b);
        if (m_wordCount.value(a) != m_wordCount.value(b))
            return m_wordCount.value(a) < m_wordCount.value(b);
        return a < b;
    });
    if (ids.size() > limit)
        ids.resize(limit);
    return ids;
}

} // namespace vildo
