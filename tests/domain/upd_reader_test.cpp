/*
 * Checks that upd::read turns UPD bytes into an UpdDocument, and that it refuses damaged or
 * foreign input with a single UserError sentence. The inputs are a hand-written version 5.01 file
 * and 5.03 files that the test_upd fixture builds from a File description. In those 5.03 files,
 * values the test leaves unset, such as the number, date and address, come from the File defaults.
 * small501 re-encodes the embedded text to the windows-1251 its XML declaration names. refusal
 * turns a throwing read into the sentence the user would see.
 */
#include "core/errors.h"
#include "domain/documents/upd_document.h"
#include "fixtures/upd_files.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

using namespace vildo;

namespace {

// A small file written by hand as a supplier's program writes version 5.01: two lines, one of them weighed,
// the barcode in a text field of the line.
const char* const smallFile501 = R"(<?xml version="1.0" encoding="windows-1251"?>
<Файл ИдФайл="ON_NSCHFDOPPR_2BM-5029000000-2012_2BM-7705123456-2012_20261214_7" ВерсФорм="5.01" ВерсПрог="Учёт 8.3">
  <СвУчДокОбор ИдОтпр="2BM-7705123456-2012" ИдПол="2BM-5029000000-2012">
    <СвОЭДОтпр НаимОрг="ООО «Оператор»" ИННЮЛ="7605016030" ИдЭДО="2BM"/>
  </СвУчДокОбор>
  <Документ КНД="1115131" Функция="СЧФДОП" ДатаИнфПр="14.12.2026" ВремИнфПр="09.30.00" НаимЭконСубСост="ООО «Молочный двор»">
    <СвСчФакт НомерСчФ="МД-0412" ДатаСчФ="13.12.2026" КодОКВ="643">
      <СвПрод>
        <ИдСв><СвЮЛУч НаимОрг="ООО «Молочный двор»" ИННЮЛ="7705123456" КПП="770501001"/></ИдСв>
        <Адрес><АдрРФ Индекс="141700" КодРегион="50" Город="Долгопрудный" Улица="Заводская" Дом="4"/></Адрес>
        <БанкРекв НомерСчета="40702810900000012345"><СвБанк НаимБанк="АО «Банк»" БИК="044525000"/></БанкРекв>
      </СвПрод>
      <ГрузОт><ОнЖе>он же</ОнЖе></ГрузОт>
      <СвПокуп><ИдСв><СвЮЛУч НаимОрг="ООО «Вильдо»" ИННЮЛ="5029000000" КПП="502901001"/></ИдСв></СвПокуп>
    </СвСчФакт>
    <ТаблСчФакт>
      <СведТов НомСтр="1" НаимТов="Молоко 3,2% 930 мл" ОКЕИ_Тов="796" КолТов="12" ЦенаТов="62.50" СтТовБезНДС="750.00" НалСт="10%" СтТовУчНал="825.00">
        <Акциз><БезАкциз>без акциза</БезАкциз></Акциз>
        <СумНал><СумНал>75.00</СумНал></СумНал>
        <ДопСведТов ПрТовРаб="1" НаимЕдИзм="шт" КодТов="МЛК-930"/>
        <ИнфПолФХЖ2 Идентиф="Штрихкод" Значен="4601234567893"/>
      </СведТов>
      <СведТов НомСтр="2" НаимТов="Сыр «Российский» весовой" ОКЕИ_Тов="166" КолТов="2.345" ЦенаТов="600.00" СтТовБезНДС="1407.00" НалСт="20%" СтТовУчНал="1688.40">
        <Акциз><БезАкциз>без акциза</БезАкциз></Акциз>
        <СумНал><СумНал>281.40</СумНал></СумНал>
        <ДопСведТов ПрТовРаб="1" НаимЕдИзм="кг" КодТов="СР-01"/>
      </СведТов>
      <ВсегоОпл СтТовБезНДСВсего="2157.00" СтТовУчНалВсего="2513.40">
        <СумНалВсего><СумНал>356.40</СумНал></СумНалВсего>
      </ВсегоОпл>
    </ТаблСчФакт>
    <СвПродПер><СвПер СодОпер="Товары переданы" ДатаПер="13.12.2026"/></СвПродПер>
    <Подписант ОблПолн="0" Статус="1"><ЮЛ ИННЮЛ="7705123456" Должн="Директор"><ФИО Фамилия="Смирнова" Имя="Анна"/></ЮЛ></Подписант>
  </Документ>
</Файл>
)";

QByteArray small501()
{
    // The raw string is UTF-8 in this source, so it must be re-encoded to match its declaration;
    // read as is, it would be refused as a file saved in another encoding, as the UTF-8 case
    // further down shows.
    return test_upd::windows1251(QString::fromUtf8(smallFile501));
}

QString refusal(const QByteArray& bytes)
{
    // Only UserError is caught. Any other exception escapes and fails the test by itself, and a
    // clean read returns a marker that no expected sentence equals.
    try {
        upd::read(bytes);
    } catch (const UserError& error) {
        return error.message();
    }
    return QStringLiteral("(read without refusal)");
}

} // namespace

TEST(UpdReader, TakesOverAHandWrittenFileOfVersion501InWindows1251)
{
    const UpdDocument document = upd::read(small501());
    EXPECT_EQ(document.version, UpdVersion::v501);
    EXPECT_EQ(document.function, QStringLiteral("СЧФДОП"));
    EXPECT_EQ(document.number, QStringLiteral("МД-0412"));
    EXPECT_EQ(document.date, QDate(2026, 12, 13));
    // The seller's, not the buyer's or the operator's requisites.
    EXPECT_EQ(document.seller.name, QStringLiteral("ООО «Молочный двор»"));
    EXPECT_EQ(document.seller.inn, QStringLiteral("7705123456"));
    EXPECT_EQ(document.seller.kpp, QStringLiteral("770501001"));
    // The address is built from the АдрРФ attributes in the order index, city, street, house,
    // joined by a comma and a space.
    EXPECT_EQ(document.seller.address, QStringLiteral("141700, Долгопрудный, Заводская, 4"));
    ASSERT_EQ(document.lines.size(), 2);

    const UpdLine& milk = document.lines[0];
    EXPECT_EQ(milk.name, QStringLiteral("Молоко 3,2% 930 мл"));
    EXPECT_EQ(milk.code, QStringLiteral("МЛК-930"));
    EXPECT_EQ(milk.barcode, QStringLiteral("4601234567893"));
    EXPECT_EQ(milk.unit, QStringLiteral("шт"));
    EXPECT_DOUBLE_EQ(milk.quantity, 12);
    // Money::fromMinor takes kopecks, so the file's 62.50 is 6250.
    EXPECT_EQ(milk.unitPriceWithoutVat(), Money::fromMinor(6250));
    EXPECT_EQ(milk.vatPercent, std::optional<int>(10));
    EXPECT_EQ(milk.vat, Money::fromMinor(7500));
    EXPECT_EQ(milk.amountWithVat, Money::fromMinor(82500));
    // The unit cost with VAT is the amount with VAT over the quantity: 825.00 / 12 = 68.75, which
    // is 6875 kopecks.
    EXPECT_EQ(milk.unitCostWithVat(), Money::fromMinor(6875));

    const UpdLine& cheese = document.lines[1];
    EXPECT_EQ(cheese.unit, QStringLiteral("кг"));
    EXPECT_DOUBLE_EQ(cheese.quantity, 2.345);
    EXPECT_EQ(cheese.vatPercent, std::optional<int>(20));
    // This line has no ИнфПолФХЖ2 barcode field, so its barcode stays empty.
    EXPECT_EQ(cheese.barcode, QString());
    // 1 688,40 for 2,345 kg: 720,00 a kilogram.
    EXPECT_EQ(cheese.unitCostWithVat(), Money::fromMinor(72000));

    // Totals match ВсегоОпл. Without VAT it is 750.00 + 1407.00 = 2157.00, and the VAT is 75.00 +
    // 281.40 = 356.40.
    EXPECT_EQ(document.totalWithoutVat, Money::fromMinor(215700));
    EXPECT_EQ(document.totalVat, Money::fromMinor(35640));
    EXPECT_EQ(document.totalWithVat, Money::fromMinor(251340));
}

TEST(UpdReader, TakesOverVersion503WithItsGtinUnitPlaceAndASoleTrader)
{
    // Only the seller's INN and the lines are set here; the number, date and address checked below
    // come from the File defaults.
    test_upd::File file;
    file.inn = QStringLiteral("502912345678");
    file.lines = {{.name = QStringLiteral("Кефир 1% 900 г"), .quantity = 6, .priceKopecks = 7100,
                   .vatPercent = 10, .code = QStringLiteral("K-1"), .gtin = QStringLiteral("04601234567893")},
                  {.name = QStringLiteral("Жвачка"), .quantity = 30, .priceKopecks = 2500,
                   .vatPercent = 22, .gtin = QStringLiteral("00000040170725")}};
    const UpdDocument document = upd::read(test_upd::bytes(file));
    EXPECT_EQ(document.version, UpdVersion::v503);
    EXPECT_EQ(document.number, QStringLiteral("УТ-1482"));
    EXPECT_EQ(document.date, QDate(2026, 12, 14));
    EXPECT_EQ(document.seller.name, QStringLiteral("ИП Кузнецов Пётр Ильич"));
    EXPECT_EQ(document.seller.inn, QStringLiteral("502912345678"));
    // A 12-digit INN, as a sole trader has, comes with no KPP, so the field is empty rather than
    // absent from the check.
    EXPECT_EQ(document.seller.kpp, QString());
    EXPECT_EQ(document.seller.address, file.address);
    ASSERT_EQ(document.lines.size(), 2);
    // The 14-digit GTIN holds the shop's 13-digit EAN behind a zero, an EAN-8 behind six.
    EXPECT_EQ(document.lines[0].barcode, QStringLiteral("04601234567893"));
    // shopBarcode strips the GTIN's leading zeros down to the length the shop scans. That is one
    // zero for a 13-digit EAN and six for an EAN-8.
    EXPECT_EQ(document.lines[0].shopBarcode(), QStringLiteral("4601234567893"));
    EXPECT_EQ(document.lines[1].shopBarcode(), QStringLiteral("40170725"));
    EXPECT_EQ(document.lines[0].unit, QStringLiteral("шт"));
    EXPECT_EQ(document.lines[1].vatPercent, std::optional<int>(22));
}

TEST(UpdReader, ReadsTwoHundredLinesAtEveryVatRate)
{
    // Seven rates share 200 lines: four get 29 and three get 28, since 4 × 29 + 3 × 28 = 200.
    const test_upd::File file = test_upd::twoHundredLines();
    const UpdDocument document = upd::read(test_upd::bytes(file));
    ASSERT_EQ(document.lines.size(), 200);
    QMap<QString, int> perRate;
    Money vat;
    for (const UpdLine& line : document.lines) {
        // vatText gives the label used as the key here, such as "22 %" or "без НДС".
        ++perRate[upd::vatText(line.vatPercent)];
        vat = vat + line.vat;
    }
    const QMap<QString, int> expected = {{"22 %", 29}, {"20 %", 29}, {"10 %", 29}, {"7 %", 29},
                                         {"5 %", 28},  {"0 %", 28},  {"без НДС", 28}};
    EXPECT_EQ(perRate, expected);
    // The document's VAT total must equal the sum of the lines' VAT as read.
    EXPECT_EQ(document.totalVat, vat);
    // A weighed line keeps its grams.
    EXPECT_EQ(document.lines[3].unit, QStringLiteral("кг"));
    // The three decimals of 1.289 survive, so a weighed line keeps its quantity in kilograms to
    // the gram.
    EXPECT_DOUBLE_EQ(document.lines[3].quantity, 1.289);
    // The seventh line falls on a rate with no VAT amount, so its VAT is exactly zero.
    EXPECT_EQ(document.lines[6].vat, Money::zero());
}

TEST(UpdReader, RefusesWhatIsNotAReadableUpdWithOneSentence)
{
    const QString good = test_upd::xml(test_upd::File{.lines = {{.name = QStringLiteral("Хлеб"), .priceKopecks = 4000}}});
    // Each replaced case swaps one fragment of a valid one-line file and re-encodes it, so it
    // differs from a readable file in a single point.
    auto replaced = [&](const QString& from, const QString& to) {
        QString text = good;
        text.replace(from, to);
        return test_upd::windows1251(text);
    };
    // Each bad File overrides one computed amount (withoutVat, vat, withVat or the document
    // total), so that one cross-check fails while the others hold.
    test_upd::File badLine;
    badLine.lines = {{.name = QStringLiteral("Хлеб"), .priceKopecks = 4000},
                     {.name = QStringLiteral("Батон"), .quantity = 10, .priceKopecks = 3500, .withoutVat = 36000}};
    test_upd::File badVat;
    // At the 20 % rate in the sentence, 2 × 20,00 = 40,00 gives 8,00 of VAT, against the 5,00
    // stated.
    badVat.lines = {{.name = QStringLiteral("Соль"), .quantity = 2, .priceKopecks = 2000, .vat = 500}};
    test_upd::File badWithVat;
    // 90,00 plus 18,00 of VAT is 108,00, not the stated 109,00.
    badWithVat.lines = {{.name = QStringLiteral("Сахар"), .quantity = 1, .priceKopecks = 9000, .withVat = 10900}};
    test_upd::File badTotal;
    badTotal.lines = {{.name = QStringLiteral("Чай"), .priceKopecks = 15000}};
    // The single line costs 150,00 while the total claims 140,00.
    badTotal.totalWithoutVat = 14000;
    test_upd::File noVatButAmount;
    noVatButAmount.lines = {{.name = QStringLiteral("Спички"), .priceKopecks = 500, .vatPercent = std::nullopt, .vat = 100}};
    test_upd::File noLines;

    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString sentence;
    };
    // Encoding mismatches are caught in both directions, UTF-8 bytes declared as windows-1251 and
    // windows-1251 bytes declared as UTF-8, while an unknown encoding name gets its own sentence.
    // The file cut before ВсегоОпл ends its sentence with an ellipsis because the line where
    // parsing stops depends on the fixture's layout.
    const QList<Case> cases = {
        {"a PDF", QByteArray("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj"), "Это не УПД: в файле нет XML-документа"},
        {"another XML document", test_upd::windows1251(QStringLiteral(
                                     "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Прайс><Товар/></Прайс>")),
         "Это не УПД: корневой элемент «Прайс» вместо «Файл»"},
        {"another document kind", replaced("КНД=\"1115131\"", "КНД=\"1115125\""),
         "Это не УПД: документ по КНД 1115125, а УПД — 1115131"},
        {"an invoice without the transfer", replaced("Функция=\"СЧФДОП\"", "Функция=\"СЧФ\""),
         "Это не УПД на товары: функция документа «СЧФ», а программа принимает «СЧФДОП» и «ДОП»"},
        {"an unknown version", replaced("ВерсФорм=\"5.03\"", "ВерсФорм=\"5.02\""),
         "Версия формата УПД «5.02» не поддерживается: программа читает версии 5.01 и 5.03"},
        {"a file cut short", test_upd::windows1251(good.left(good.indexOf(QStringLiteral("<ВсегоОпл")))),
         "Файл УПД повреждён: XML не читается в строке …"},
        {"saved again as UTF-8", good.toUtf8(),
         "Кодировка файла не совпадает с объявленной (windows-1251): файл сохранён в другой кодировке — "
         "выгрузите УПД заново"},
        {"windows-1251 bytes declared as UTF-8", replaced("encoding=\"windows-1251\"", "encoding=\"UTF-8\""),
         "Кодировка файла не совпадает с объявленной (UTF-8): файл сохранён в другой кодировке — выгрузите "
         "УПД заново"},
        {"an encoding nobody knows", replaced("encoding=\"windows-1251\"", "encoding=\"x-klingon\""),
         "Файл в кодировке «x-klingon», которую программа не знает"},
        {"a calculated rate", replaced("НалСт=\"20%\"", "НалСт=\"20/120\""),
         "Строка 1 «Хлеб»: ставка НДС «20/120» не поддерживается"},
        {"a line whose amount is not quantity times price", test_upd::bytes(badLine),
         "Строка 2 «Батон»: стоимость без НДС 360,00 не равна количеству × цене (10 × 35,00 = 350,00)"},
        {"a line whose VAT is not its rate", test_upd::bytes(badVat),
         "Строка 1 «Соль»: НДС 20 % от 40,00 — 8,00, а в файле 5,00"},
        {"a line whose amount with VAT is not the sum", test_upd::bytes(badWithVat),
         "Строка 1 «Сахар»: стоимость с НДС 109,00 не равна 90,00 + НДС 18,00"},
        {"a line without VAT that states some", test_upd::bytes(noVatButAmount),
         "Строка 1 «Спички»: товар без НДС, а сумма НДС 1,00"},
        {"a document total that is not the lines' sum", test_upd::bytes(badTotal),
         "Итог УПД без НДС 140,00 не равен сумме строк 150,00"},
        {"no lines", test_upd::bytes(noLines), "В УПД нет ни одной строки товаров"},
    };
    for (const Case& c : cases) {
        // A sentence ending in "…" is matched by its beginning.
        if (c.sentence.endsWith(QChar(0x2026)))
            EXPECT_TRUE(refusal(c.bytes).startsWith(c.sentence.chopped(1))) << c.what << ": " << refusal(c.bytes).toStdString();
        else
            EXPECT_EQ(refusal(c.bytes), c.sentence) << c.what;
    }
}

TEST(UpdReader, BarcodeCandidatesReadGtinsAsTheShopsCodes)
{
    struct Case
    {
        QString code;
        QStringList candidates;
    };
    // Candidates run from the shortest code to the full one. The 13-digit form is offered when the
    // GTIN starts with one zero, and the 8-digit one when it starts with six. A GTIN starting with
    // 1 yields only itself, spaces are trimmed, and an empty code yields none.
    const QList<Case> cases = {
        {"04601234567893", {"4601234567893", "04601234567893"}},
        {"00000040170725", {"40170725", "0000040170725", "00000040170725"}},
        {"14601234567890", {"14601234567890"}}, // a case's GTIN: no shop code hides in it
        {" 4601234567893 ", {"4601234567893"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(upd::barcodeCandidates(c.code), c.candidates) << c.code.toStdString();
}
