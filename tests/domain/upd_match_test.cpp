#include "domain/documents/upd_match.h"

#include <gtest/gtest.h>

using namespace vildo;

TEST(ProductNameIndex, SplitsNamesIntoFoldedWordsNumbersAndUnits)
{
    struct Case
    {
        QString name;
        QStringList words;
    };
    const QList<Case> cases = {
        {"Молоко 3,2% 930мл", {"молоко", "3,2", "930", "мл"}},
        {"Сыр «Российский» 50% (вес)", {"сыр", "российский", "50", "вес"}},
        {"Чай 2.5 г × 25 пак.", {"чай", "2,5", "25", "пак"}},
        {"Хлеб, хлеб и ХЛЕБ", {"хлеб"}}, // one letter says nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProductNameIndex::words(c.name), c.words) << c.name.toStdString();
}

TEST(ProductNameIndex, RanksBySharedWordsThenByTheShorterName)
{
    const ProductNameIndex index({{1, "Молоко 3,2% 930 мл Простоквашино"},
                                  {2, "Молоко 2,5% 930 мл Простоквашино"},
                                  {3, "Молоко"},
                                  {4, "Кефир 1% 900 г"},
                                  {5, "Молоко топлёное 3,2%"}});
    EXPECT_EQ(index.closest("Молоко Простоквашино 3,2% 930мл", 3), (QList<qint64>{1, 2, 5}));
    // Every candidate shares one word: the shortest name first, then by id.
    EXPECT_EQ(index.closest("МОЛОКО сгущённое", 5), (QList<qint64>{3, 5, 1, 2}));
    EXPECT_TRUE(index.closest("Батарейки АА", 5).isEmpty());
}

TEST(ProductNameIndex, WordsHalfTheCatalogueSharesCountOnlyWithoutRarerOnes)
{
    QList<QPair<qint64, QString>> goods;
    for (int i = 1; i <= 100; ++i)
        goods.append({i, QStringLiteral("Напиток №%1 500 мл").arg(i)});
    goods.append({101, QStringLiteral("Кефир 1% 900 мл")});
    const ProductNameIndex index(goods);
    // "мл" and "500" are everywhere: only the kefir shares a rarer word.
    EXPECT_EQ(index.closest(QStringLiteral("Кефир 500 мл"), 5), QList<qint64>{101});
    // A name of common words alone still finds something.
    EXPECT_EQ(index.closest(QStringLiteral("500 мл"), 2), (QList<qint64>{1, 2}));
}
