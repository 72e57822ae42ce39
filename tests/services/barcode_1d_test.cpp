#include "data/services/barcode_1d.h"

#include <gtest/gtest.h>

using namespace vildo;

namespace {

using Kind = LinearBarcode::Kind;

TEST(LinearBarcode, ChoosesTheSymbolByTheCode)
{
    struct Case
    {
        const char* code;
        Kind kind;
        int modules;
    };
    const Case cases[] = {
        {"4006381333931", Kind::Ean13, 95},
        {"2200123004567", Kind::Ean13, 95}, // a weighed-goods code is an EAN-13 like any other
        {"96385074", Kind::Ean8, 67},
        {"4006381333932", Kind::Code128, 123}, // check digit wrong: not an EAN, still scannable
        {"96385075", Kind::Code128, 79},
        {"400638133393", Kind::Code128, 101}, // twelve digits
        {"V4006381333931", Kind::Code128, 134},
        {"МЛК-1", Kind::None, 0},
        {"", Kind::None, 0},
    };
    for (const Case& c : cases) {
        const LinearBarcode barcode = LinearBarcode::encode(QString::fromUtf8(c.code));
        EXPECT_EQ(barcode.kind, c.kind) << c.code;
        EXPECT_EQ(barcode.width(), c.modules) << c.code;
        EXPECT_EQ(barcode.text, QString::fromUtf8(c.code));
    }
}

// Patterns worked out by hand from the EAN tables (first digit 4: parities L G L L G G).
TEST(LinearBarcode, ModulesAreTheSymbolsOwn)
{
    struct Case
    {
        const char* code;
        const char* modules;
        int quietLeft;
        int quietRight;
    };
    const Case cases[] = {
        {"4006381333931",
         "101"
         "0001101"
         "0100111"
         "0101111"
         "0111101"
         "0001001"
         "0110011"
         "01010"
         "1000010"
         "1000010"
         "1000010"
         "1110100"
         "1000010"
         "1100110"
         "101",
         11, 7},
        {"96385074",
         "101"
         "0001011"
         "0101111"
         "0111101"
         "0110111"
         "01010"
         "1001110"
         "1110010"
         "1000100"
         "1011100"
         "101",
         7, 7},
    };
    for (const Case& c : cases) {
        const LinearBarcode barcode = LinearBarcode::encode(QString::fromLatin1(c.code));
        EXPECT_EQ(barcode.modules, QByteArray(c.modules)) << c.code;
        EXPECT_EQ(barcode.quietLeft, c.quietLeft) << c.code;
        EXPECT_EQ(barcode.quietRight, c.quietRight) << c.code;
    }

    // Code 128 starts in set B for the letter and packs the digits in pairs of set C: start B, "V", "4",
    // code C, "00", four more pairs, the check symbol, stop.
    const QByteArray code128 = LinearBarcode::encode(QStringLiteral("V4006381333931")).modules;
    EXPECT_EQ(code128.left(11), QByteArray("11010010000"));
    EXPECT_EQ(code128.mid(33, 11), QByteArray("10111011110"));
    EXPECT_EQ(code128.mid(44, 11), QByteArray("11011001100"));
    EXPECT_EQ(code128.right(13), QByteArray("1100011101011"));

    const LinearBarcode ean = LinearBarcode::encode(QStringLiteral("4006381333931"));
    for (int module : {0, 2, 45, 49, 92, 94})
        EXPECT_TRUE(ean.isGuard(module)) << module;
    for (int module : {3, 44, 50, 91})
        EXPECT_FALSE(ean.isGuard(module)) << module;
    EXPECT_FALSE(LinearBarcode::encode(QStringLiteral("V4006381333931")).isGuard(0));
}

} // namespace
