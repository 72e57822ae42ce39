/*
 * Checks the catalogue import, which turns file bytes into CSV records and then records into
 * product rows. parseCsv drops a byte order mark, tells semicolon files from comma files and
 * splits the bytes into records, each keeping the line on which it starts. readCatalogueCsv maps
 * columns by a heading in any order, or by a fixed order when there is no heading. It then parses
 * money and stock, keeps the good rows and lists each bad line by its number. A file it cannot
 * read at all gives one error and no rows. The last test feeds it broken quotes, NUL bytes, huge
 * fields and out-of-range numbers.
 */
#include "domain/stock/catalogue_csv.h"

#include <gtest/gtest.h>

using namespace vildo;

namespace {

// The literal's bytes go to the parser as they are, with no encoding step, just as a file's would.
QByteArray utf8(const char* text)
{
    return QByteArray(text);
}

// value() gives an empty record for an index out of range, so a short result fails the comparison
// instead of reading past the list.
QStringList fieldsOf(const QList<CsvRecord>& records, int index)
{
    return records.value(index).fields;
}

} // namespace

TEST(CatalogueCsv, ParsesQuotesSeparatorsLineEndsAndTheByteOrderMark)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QList<CsvRecord> expected;
    };
    const QList<Case> cases = {
        {"semicolons with a BOM, CRLF and a blank line",
         QByteArray("\xEF\xBB\xBF") + utf8("Молоко;89,90\r\n\r\nХлеб;54\r\n"),
         {{1, {"Молоко", "89,90"}}, {3, {"Хлеб", "54"}}}},
        {"commas, a last line without its line end", utf8("a,b\nc,d"), {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        {"a semicolon file keeps the decimal commas inside its fields",
         utf8("Сыр;799,00;3,45\n"),
         {{1, {"Сыр", "799,00", "3,45"}}}},
        {"quoted separators, doubled quotes and a line break inside quotes",
         utf8("\"Сок \"\"Добрый\"\"; 1 л\";\"две\nстроки\";x\nследующая;y;z\n"),
         {{1, {"Сок \"Добрый\"; 1 л", "две\nстроки", "x"}}, {3, {"следующая", "y", "z"}}}},
        {"empty fields stay in their places", utf8(";;c\n"), {{1, {"", "", "c"}}}},
    };
    for (const Case& c : cases) {
        const QList<CsvRecord> records = parseCsv(c.bytes);
        ASSERT_EQ(records.size(), c.expected.size()) << c.what;
        for (int i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].line, c.expected[i].line) << c.what << " record " << i;
            EXPECT_EQ(fieldsOf(records, i), c.expected[i].fields) << c.what << " record " << i;
        }
    }
}

TEST(CatalogueCsv, ReadsAHeadingInAnyOrderAndMoneyAsTyped)
{
    // The heading names columns in any order, one of them even with a comma inside a semicolon
    // file, and the column it does not know is skipped. Money may have a space between thousands,
    // a comma or point before the kopecks and a rouble sign after it: 1 234,50 is 123450 kopecks
    // and 61.20 ₽ is 6120.
    const CatalogueImportFile file = readCatalogueCsv(
        utf8("Остаток;Цена, ₽;Название *;Штрихкод;Закупочная "
             "цена;Ед.;Категория;Артикул;Производитель\n"
             "24;\"1 234,50\";Молоко 3,2%;4607053470012;61.20 "
             "₽;л;Молочные;MLK-1;Игнорируется\n"
             ";;Соль;;;;;\n"));
    ASSERT_TRUE(file.errors.isEmpty()) << file.errors.value(0).text().toStdString();
    ASSERT_EQ(file.rows.size(), 2);
    const ProductFields& milk = file.rows[0].fields;
    EXPECT_EQ(file.rows[0].line, 2);
    EXPECT_EQ(milk.name, QStringLiteral("Молоко 3,2%"));
    EXPECT_EQ(milk.barcode, QStringLiteral("4607053470012"));
    EXPECT_EQ(milk.sku, QStringLiteral("MLK-1"));
    EXPECT_EQ(milk.category, QStringLiteral("Молочные"));
    EXPECT_EQ(milk.unit, QStringLiteral("л"));
    EXPECT_EQ(milk.price, Money::fromMinor(123450));
    EXPECT_EQ(milk.cost, Money::fromMinor(6120));
    EXPECT_DOUBLE_EQ(milk.stock, 24);
    // A row with only a name leaves price at the default Money() and stock at 0 instead of
    // failing.
    EXPECT_EQ(file.rows[1].fields.price, Money());
    EXPECT_DOUBLE_EQ(file.rows[1].fields.stock, 0);
}

TEST(CatalogueCsv, WithoutAHeadingTakesTheColumnsInTheirFixedOrder)
{
    // With no heading, the columns run name, barcode, SKU, category, unit, price, cost, stock; the
    // commas make this a comma file, and 80 as the cost becomes 8000 kopecks.
    const CatalogueImportFile file =
        readCatalogueCsv(utf8("Гречка 900 г,4600300012345,GR-900,Бакалея,шт,119.90,80,18.5\n"));
    ASSERT_EQ(file.rows.size(), 1);
    const ProductFields& f = file.rows[0].fields;
    EXPECT_EQ(file.rows[0].line, 1);
    EXPECT_EQ(f.name, QStringLiteral("Гречка 900 г"));
    EXPECT_EQ(f.sku, QStringLiteral("GR-900"));
    EXPECT_EQ(f.price, Money::fromMinor(11990));
    EXPECT_EQ(f.cost, Money::fromMinor(8000));
    EXPECT_DOUBLE_EQ(f.stock, 18.5);
}

TEST(CatalogueCsv, ListsEveryUnreadableLineAndKeepsTheRest)
{
    const CatalogueImportFile file = readCatalogueCsv(utf8("Название;Цена;Закупка;Остаток\n"
                                                           "Чай;269,90;150;9\n"
                                                           ";10;5;1\n"
                                                           "Кофе;дорого;;\n"
                                                           "Сахар;89,90;60;много\n"
                                                           "Соль;1,2,3;;\n"
                                                           "Перец;25;;1,5\n"));
    const QList<ImportLineError> expected = {
        {3, QStringLiteral("Введите название товара")},
        {4, QStringLiteral("Цена «дорого» не похожа на сумму")},
        {5, QStringLiteral("Остаток «много» не похож на число")},
        {6, QStringLiteral("Цена «1,2,3» не похожа на сумму")},
    };
    EXPECT_EQ(file.errors, expected);
    ASSERT_EQ(file.rows.size(), 2);
    EXPECT_EQ(file.rows[0].line, 2);
    EXPECT_EQ(file.rows[1].line, 7);
    EXPECT_DOUBLE_EQ(file.rows[1].fields.stock, 1.5);
    // text() puts the line number in front of the message.
    EXPECT_EQ(expected[0].text(), QStringLiteral("Строка 3: Введите название товара"));
}

TEST(CatalogueCsv, RefusesWholeFilesItCannotRead)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString error;
    };
    const QList<Case> cases = {
        {"Windows-1251 text", QByteArray("\xCC\xEE\xEB\xEE\xEA\xEE;89\n"),
         QStringLiteral("Сохраните файл в кодировке UTF-8")},
        {"an empty file", QByteArray(), QStringLiteral("В файле нет ни одного товара")},
        {"a heading alone", utf8("Название;Цена\n"), QStringLiteral("В файле нет ни одного товара")},
        {"a heading without the name", utf8("Штрихкод;Цена\n123;10\n"),
         QStringLiteral("Строка 1: В заголовке нет столбца «Название»")},
    };
    for (const Case& c : cases) {
        const CatalogueImportFile file = readCatalogueCsv(c.bytes);
        EXPECT_TRUE(file.rows.isEmpty()) << c.what;
        ASSERT_EQ(file.errors.size(), 1) << c.what;
        EXPECT_EQ(file.errors[0].text(), c.error) << c.what;
    }
}

TEST(CatalogueCsv, RefusesHostileLinesByNumberAndKeepsTheOthers)
{
    // 250 of this letter make a name exactly at the limit; it takes more than 250 bytes, so the
    // limit counts characters, not bytes.
    const QByteArray name250 = QString(250, u'я').toUtf8();
    // Five thousand digits make a price that is refused, and the message shows only its start with
    // an ellipsis. The price and stock cases also refuse exponents, inf, nan and hex. They allow
    // at most ten million in stock and a billion roubles in money, with spaces between thousands
    // and a currency sign or word after the sum.
    const QByteArray longDigits(5000, '7');
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QStringList errors;
        QStringList rows; // "line name"
    };
    const QList<Case> cases = {
        {"a quote never closed stays on its line instead of swallowing the file",
         utf8("Название;Остаток\r\n\"Молоко;10\r\nХлеб;20\r\nСок \"\"Добрый\"\";5\r\n"),
         {QStringLiteral("Строка 2: Кавычка в строке не закрыта")},
         {QStringLiteral("3 Хлеб"), QStringLiteral("4 Сок \"\"Добрый\"\"")}},
        {"text after a closing quote",
         utf8("Название;Цена\n\"Сок \"Добрый\"\";10\nХлеб;20\n"),
         {QStringLiteral("Строка 2: Кавычки в строке не парные")},
         {QStringLiteral("3 Хлеб")}},
        {"a broken first line leaves the columns unknown",
         utf8("\"Название;Цена\nХлеб;20\n"),
         {QStringLiteral("Строка 1: Кавычка в строке не закрыта")},
         {}},
        {"a NUL in a cell",
         QByteArray("\xD0\x9C\x00x;10\n\xD0\xA5;20\n", 14),
         {QStringLiteral("Строка 1: В строке есть нулевой символ")},
         {QStringLiteral("2 Х")}},
        {"a name of a million characters",
         QByteArray(1'000'000, 'x') + utf8(";10\nХлеб;20\n"),
         {QStringLiteral("Строка 1: Название длиннее 250 символов")},
         {QStringLiteral("2 Хлеб")}},
        {"250 characters are a name, 251 are not",
         name250 + utf8(";1\n") + name250 + utf8("я;1\n"),
         {QStringLiteral("Строка 2: Название длиннее 250 символов")},
         {QStringLiteral("1 ") + QString::fromUtf8(name250)}},
        {"a name is counted once cleaned",
         utf8("  Чай  \t\t зелёный \xE2\x80\xAE ;1\n"),
         {},
         {QStringLiteral("1 Чай зелёный")}},
        {"other texts have the same limit",
         utf8("Чай;") + QByteArray(251, '4') + utf8("\n"),
         {QStringLiteral("Строка 1: Штрихкод длиннее 250 символов")},
         {}},
        {"stocks are plain decimals within ten million",
         utf8("Название;Остаток\nА;1e300\nБ;inf\nВ;nan\nГ;1E3\nД;0x10\nЕ;10000001\nЖ;10 000 000\nЗ;0,125\n"),
         {QStringLiteral("Строка 2: Остаток «1e300» не похож на число"),
          QStringLiteral("Строка 3: Остаток «inf» не похож на число"),
          QStringLiteral("Строка 4: Остаток «nan» не похож на число"),
          QStringLiteral("Строка 5: Остаток «1E3» не похож на число"),
          QStringLiteral("Строка 6: Остаток «0x10» не похож на число"),
          QStringLiteral("Строка 7: Остаток «10000001» слишком велик")},
         {QStringLiteral("8 Ж"), QStringLiteral("9 З")}},
        {"prices are plain decimals within a billion roubles",
         utf8("Название;Цена;Закупка\nА;1e3;\nБ;;1 000 000 000,01\nВ;") + longDigits +
             utf8(";\nГ;1 000 000 000,00 ₽;999,99 руб.\n"),
         {QStringLiteral("Строка 2: Цена «1e3» не похожа на сумму"),
          QStringLiteral("Строка 3: Закупочная цена «1 000 000 000,01» слишком велика"),
          QStringLiteral("Строка 4: Цена «777777777777777777777777777777…» не похожа на сумму")},
         {QStringLiteral("5 Г")}},
    };
    // Errors and rows are turned into text so that each case compares both lists whole, in order;
    // a row is its line number followed by its name.
    for (const Case& c : cases) {
        const CatalogueImportFile file = readCatalogueCsv(c.bytes);
        QStringList errors;
        for (const ImportLineError& error : file.errors)
            errors << error.text();
        QStringList rows;
        for (const CatalogueImportRow& row : file.rows)
            rows << QStringLiteral("%1 %2").arg(row.line).arg(row.fields.name);
        EXPECT_EQ(errors, c.errors) << c.what;
        EXPECT_EQ(rows, c.rows) << c.what;
    }
}
