/*
 * Checks the sales barcode rules: EAN-13 check digits, reading weighed-goods codes through scale
 * templates, turning a sum from a price-labelled code into grams, storing templates as text and
 * making in-store codes. A scale code is tried against a list of templates. A code whose prefix no
 * template claims gives an empty result. A claimed code that is misread or weighs nothing throws
 * UserError, and errorOf captures its message. Shop codes take a prefix from 20–29 that the same
 * templates leave free, so the scale reader never takes one for a weighed item.
 */
#include "core/errors.h"
#include "domain/sales/barcodes.h"

#include <gtest/gtest.h>

#include <functional>

namespace vildo {
namespace {

// Runs the action and returns the UserError message, or an empty string when nothing is thrown, so
// tests can compare refusals by their exact text; any other exception type passes through and
// fails the test.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const UserError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

TEST(Ean13, CheckDigitAndValidity)
{
    struct Case
    {
        const char* code;
        bool valid;
    };
    const Case cases[] = {
        {"4607001234567", false}, // one off
        {"4600682000006", true},   {"4006381333931", true},   {"2200123004567", true},
        {"2200123004561", false},  {"0000000000000", true},   {"400638133393", false}, // twelve digits
        {"40063813339310", false},                                                     // fourteen
        {"40063813339X1", false},  {"V4006381333931", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ean13::isValid(QString::fromLatin1(c.code)), c.valid) << c.code;
    // The twelve digits are weighted 1, 3, 1, 3…: 4+0+3+1+3+9 = 20 plus 3 × (0+6+8+3+3+3) = 69
    // gives 89, and 1 is the digit that brings it to a multiple of ten.
    EXPECT_EQ(ean13::checkDigit(QStringLiteral("400638133393")), 1);
    // Eleven digits are too few to compute from, so the answer is -1 rather than a throw.
    EXPECT_EQ(ean13::checkDigit(QStringLiteral("40063813339")), -1);
}

TEST(ScaleBarcode, TheDefaultTemplateReadsCodeAndWeight)
{
    // Under the default prefix 22, the five code digits 00123 give "123" without its leading
    // zeros, the next five give 456 grams, which is 0.456 kg, and 7 is the check digit.
    const auto reading = readScaleBarcode(QStringLiteral("2200123004567"), scale_templates::defaults());
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->scaleCode, QStringLiteral("123"));
    EXPECT_EQ(reading->content, ScaleContent::weightGrams);
    EXPECT_DOUBLE_EQ(reading->weightKg, 0.456);
}

TEST(ScaleBarcode, TemplatesDecideCodeLengthAndWhatTheRestHolds)
{
    const QList<ScaleTemplate> templates = {
        {QStringLiteral("22"), 5, ScaleContent::weightGrams},
        {QStringLiteral("23"), 4, ScaleContent::priceKopecks},
    };
    struct Case
    {
        const char* first12;
        const char* plu;
        double weightKg;
        qint64 amountMinor;
    };
    // The check digit is added in the loop, so each case lists only what the template splits:
    // under 22 the code 00047 leaves 12500 g, which is 12.5 kg; under 23 the four code digits 0047
    // leave six digits, 015099 kopecks.
    const Case cases[] = {
        {"220004712500", "47", 12.5, 0},
        {"230047015099", "47", 0, 15099}, // four digits of code, six of kopecks
        {"220000100001", "1", 0.001, 0},  // a gram
        {"229999999999", "99999", 99.999, 0},
    };
    for (const Case& c : cases) {
        const QString first12 = QString::fromLatin1(c.first12);
        const QString code = first12 + QString::number(ean13::checkDigit(first12));
        const auto reading = readScaleBarcode(code, templates);
        ASSERT_TRUE(reading) << c.first12;
        EXPECT_EQ(reading->scaleCode, QString::fromLatin1(c.plu)) << c.first12;
        EXPECT_DOUBLE_EQ(reading->weightKg, c.weightKg) << c.first12;
        EXPECT_EQ(reading->amount.minor(), c.amountMinor) << c.first12;
    }
}

TEST(ScaleBarcode, OtherCodesAreNotScaleCodesAndBadOnesAreRefused)
{
    const QList<ScaleTemplate> templates = scale_templates::defaults();
    // Not the template's prefix, not thirteen digits, a program's own code.
    for (const char* code : {"4006381333931", "2100123004568", "220012300456", "V0000000000001"})
        EXPECT_FALSE(readScaleBarcode(QString::fromLatin1(code), templates)) << code;
    // A claimed prefix with a wrong check digit is refused with an error instead of being passed
    // over like the unclaimed codes above.
    EXPECT_EQ(errorOf([&] { readScaleBarcode(QStringLiteral("2200123004561"), templates); }),
              QStringLiteral("Штрихкод 2200123004561 считан с ошибкой: неверная контрольная цифра"));
    const QString zeroWeight =
        QStringLiteral("220012300000") + QString::number(ean13::checkDigit(QStringLiteral("220012300000")));
    // Weight digits 00000 with a correct check digit still throw.
    EXPECT_EQ(errorOf([&] { readScaleBarcode(zeroWeight, templates); }),
              QStringLiteral("В штрихкоде весов %1 нулевой вес").arg(zeroWeight));
}

TEST(ScaleBarcode, AmountBecomesGramsRoundedHalfUp)
{
    struct Case
    {
        qint64 amount;
        qint64 price;
        double quantity;
    };
    // The sum divided by the price per kilogram gives kilograms, kept to whole grams: 15000 /
    // 34990 = 0.42869 kg becomes 0.429, and 100 / 200000 = 0.0005 kg becomes 0.001.
    const Case cases[] = {
        {15000, 34990, 0.429}, // 0.42869…
        {34990, 34990, 1.0},
        {100, 200000, 0.001}, // exactly half a gram rounds up
        {5000, 100000, 0.05},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(quantityForAmount(Money::fromMinor(c.amount), Money::fromMinor(c.price), {}),
                         c.quantity)
            << c.amount << " / " << c.price;
    // A zero price cannot be divided into, so the product name goes into the refusal.
    EXPECT_EQ(errorOf([] { quantityForAmount(Money::fromMinor(100), Money::zero(), QStringLiteral("Сыр")); }),
              QStringLiteral("У товара «Сыр» не указана цена: сумму со штрихкода не перевести в вес"));
    // 1 kopeck at 500000 a kilogram is 0.000002 kg, which is under one gram, so it is refused
    // instead of rounding to zero.
    EXPECT_EQ(errorOf([] {
                  quantityForAmount(Money::fromMinor(1), Money::fromMinor(500000), QStringLiteral("Икра"));
              }),
              QStringLiteral("Сумма на штрихкоде меньше цены одного грамма «Икра»"));
}

TEST(ScaleTemplates, StoredTextRoundTripsAndUnusableTemplatesAreRefused)
{
    const QList<ScaleTemplate> templates = {
        {QStringLiteral("22"), 5, ScaleContent::weightGrams},
        {QStringLiteral("25"), 4, ScaleContent::priceKopecks},
    };
    // toText and then fromText must give back an equal list, order included. In the next check
    // only 22;5;weight survives, which equals the defaults: 19 is outside 20–29, x is not a
    // length, and kg is not a content word.
    EXPECT_EQ(scale_templates::fromText(scale_templates::toText(templates)), templates);
    // Unreadable lines drop out, readable ones stay.
    EXPECT_EQ(scale_templates::fromText(QStringLiteral("19;5;weight\n22;5;weight\n23;x;price\n24;5;kg")),
              scale_templates::defaults());

    // check throws on a prefix outside 20–29, on a code length outside 1–9, and on a prefix used
    // twice.
    EXPECT_EQ(errorOf([] {
                  scale_templates::check({{QStringLiteral("30"), 5, ScaleContent::weightGrams}});
              }),
              QStringLiteral("Префикс шаблона весов — две цифры от 20 до 29"));
    EXPECT_EQ(errorOf([] {
                  scale_templates::check({{QStringLiteral("22"), 10, ScaleContent::weightGrams}});
              }),
              QStringLiteral("Код товара в шаблоне весов занимает от 1 до 9 цифр"));
    EXPECT_EQ(errorOf([] {
                  scale_templates::check({{QStringLiteral("22"), 5, ScaleContent::weightGrams},
                                          {QStringLiteral("22"), 4, ScaleContent::priceKopecks}});
              }),
              QStringLiteral("Префикс 22 уже занят другим шаблоном весов"));
}

TEST(ShopCodes, AreValidEan13WithAnInStorePrefixNoScaleTemplateReads)
{
    const QList<ScaleTemplate> templates = {
        {QStringLiteral("29"), 5, ScaleContent::weightGrams},
        {QStringLiteral("22"), 5, ScaleContent::weightGrams},
    };
    // With 29 and 22 taken the prefix is 28, and with only 22 taken it is 29; in both cases that
    // is the highest free prefix in 20–29.
    const QString prefix = shop_codes::prefix(templates);
    EXPECT_EQ(prefix, QStringLiteral("28"));
    EXPECT_EQ(shop_codes::prefix(scale_templates::defaults()), QStringLiteral("29"));
    // Even a fourteen-digit serial, more digits than fit between the prefix and the check digit,
    // must give a valid EAN-13 that starts with the prefix and that no template reads.
    for (const quint64 serial : {0ULL, 1ULL, 9'999'999'999ULL, 12'345'678'901'234ULL}) {
        const QString code = shop_codes::make(prefix, serial);
        EXPECT_TRUE(ean13::isValid(code)) << code.toStdString();
        EXPECT_TRUE(code.startsWith(prefix)) << code.toStdString();
        EXPECT_FALSE(readScaleBarcode(code, templates)) << code.toStdString();
    }
    QList<ScaleTemplate> all;
    for (int p = 20; p <= 29; ++p)
        all.append({QString::number(p), 5, ScaleContent::weightGrams});
    // With all ten prefixes taken there is no room for shop codes, so prefix throws.
    EXPECT_EQ(errorOf([&] { shop_codes::prefix(all); }),
              QStringLiteral("Все префиксы 20–29 заняты шаблонами весов"));
}

} // namespace
} // namespace vildo
