/*
 * Checks the Kudir book for one year of a small shop under both tax regimes. Its quarter and
 * cumulative totals must equal the repository's USN estimates for the same days, the PDF from
 * KudirPrintService must have a lone title page and numbered pages with the right sections, the
 * CSV export must match byte for byte, and the saved and printed PDF must land in the expected
 * place and job. SetUp records the year's operations, moving the test clock before each one. The
 * tax profile must be saved before kudirBook or kudirCsv is called, which `year` and the CSV loop
 * both do.
 */
#include "data/services/kudir_print_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/pdf_pages.h"
#include "fixtures/repository_fixture.h"

#include <QCoreApplication>

namespace vildo::test {
namespace {

Money rub(qint64 roubles)
{
    // Takes whole roubles to kopecks, for example rub(50) = 5 000.
    return Money::fromMinor(roubles * 100);
}

QDateTime in(int month, int day, int hour, int minute = 0)
{
    // Every date falls in 2026, the year the book covers.
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

// Page text with wrapped lines and no-break spaces read as one plain line.
QString oneLine(QString text)
{
    // Drops no-break spaces and wrapping, so money written with ordinary spaces matches the page
    // text.
    return text.replace(QChar(0x00A0), QLatin1Char(' ')).simplified();
}

// A year of a small shop on either object of taxation: tea bought on credit and paid in April, rent with a
// document, a contribution in August, a card sale in October. Sales in the small hours, a day earlier in UTC.
class KudirBookTest : public RepositoryTest
{
protected:
    std::shared_ptr<FakePrintPlatform> platform = std::make_shared<FakePrintPlatform>();
    PrintingService printing{platform, QStringList{}, QStringList{}};
    KudirPrintService books{printing};
    QList<qint64> saleIds;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        // The setup operations that follow are dated 00:20 on 1 January.
        clock->set(in(1, 1, 0, 20));
        actAs(administratorId);
        repo->saveShopRequisites({.shopName = QStringLiteral("Ромашка"),
                                  .legalName = QStringLiteral("ИП Петрова Анна Сергеевна"),
                                  .inn = QStringLiteral("690123456789"),
                                  .address = QStringLiteral("г. Тверь, ул. Советская, 12")});
        repo->openShift(administratorId);
        const Product tea =
            repo->saveProduct({.name = QStringLiteral("Чай"), .price = rub(100), .cost = rub(60)});
        const Supplier teaHouse = repo->saveSupplier(std::nullopt, QStringLiteral("Чайный дом"), {}, {});
        // Five units of tea at 60,00, bought from the supplier and unpaid until April.
        repo->createDocument({{.product = tea, .quantity = 5, .cost = rub(60)}}, {}, teaHouse.id(),
                             std::nullopt, DocumentType::receipt);
        sell(in(1, 15, 0, 40), tea, 2, rub(200), Money());
        // The inserted category's id is read through lastInsertId in the next statement, so
        // nothing may run between the two.
        db().run(QStringLiteral("INSERT INTO expense_categories (code, name) VALUES ('test_rent', 'Аренда')"));
        db().run(QStringLiteral("INSERT INTO expenses (category_id, amount_minor, spent_at, document_number) "
                                "VALUES (?, ?, ?, 'А-1')"),
                 {db().lastInsertId(), rub(50).minor(), Period::formatForSql(in(3, 10, 12))});
        // The clock moves past the payment time before the payment is recorded.
        clock->set(in(4, 5, 1));
        // 300,00 pays for all 5 × 60,00 of tea. Under the expense regime the cost of tea sold is
        // then booked: 3 units sold by June give 180,00 in quarter II, and the October unit gives
        // 60,00 in quarter IV.
        repo->paySupplier(rub(300), SupplierPaymentKind::payment, PaymentMethod::bank, {}, in(4, 5, 0, 30),
                          teaHouse.id());
        sell(in(5, 12, 1), tea, 1, rub(100), Money());
        repo->recordTaxContribution(rub(40), QStringLiteral("фиксированные взносы"), in(8, 3, 1));
        sell(in(10, 2, 2), tea, 1, Money(), rub(100));
        // Moving the clock into 2027 leaves the whole of 2026 in the past when the book is read.
        clock->set(QDateTime(QDate(2027, 1, 20), QTime(12, 0)));
    }

    // Sets the clock first so the sale is dated `when`. Keeps the sale ids, which the CSV prints
    // as "Чек №".
    void sell(const QDateTime& when, const Product& product, double quantity, Money cash, Money card)
    {
        clock->set(when);
        saleIds << repo->createSale(cash, card, Money(), {}, {CartItem(product, quantity)}).id();
    }

    KudirBook year(TaxRegime regime)
    {
        repo->saveTaxProfile(BusinessForm::ip, false, regime);
        return repo->kudirBook(in(1, 1, 0), in(12, 31, 0));
    }
};

// Every total the book prints is the estimate of the same days: quarters, half-year, nine months and year.
TEST_F(KudirBookTest, TotalsAreTheEstimatesBasesAndThePdfReadsBackPageByPage)
{
    struct Span
    {
        int through;      // the book's totals of quarters 1…through, or quarter `through` alone
        bool cumulative;
        QDateTime first, last;
        QString label;
    };
    const QList<Span> spans = {
        {1, false, in(1, 1, 0), in(3, 31, 0), QStringLiteral("Итого за I квартал")},
        {2, false, in(4, 1, 0), in(6, 30, 0), QStringLiteral("Итого за II квартал")},
        {3, false, in(7, 1, 0), in(9, 30, 0), QStringLiteral("Итого за III квартал")},
        {4, false, in(10, 1, 0), in(12, 31, 0), QStringLiteral("Итого за IV квартал")},
        {2, true, in(1, 1, 0), in(6, 30, 0), QStringLiteral("Итого за полугодие")},
        {3, true, in(1, 1, 0), in(9, 30, 0), QStringLiteral("Итого за 9 месяцев")},
        {4, true, in(1, 1, 0), in(12, 31, 0), QStringLiteral("Итого за год")},
    };
    // Every check below runs once for each regime.
    for (const TaxRegime regime : {TaxRegime::usnIncome, TaxRegime::usnIncomeExpense}) {
        SCOPED_TRACE(taxRegimeCode(regime).toStdString());
        const KudirBook book = year(regime);
        const PdfPages pages = readPdf(books.build(book, PageFormat::a4(units::mm(20))));
        ASSERT_GE(pages.count(), 2);
        EXPECT_NEAR(pages.sizes[0].width(), 595.28, 0.5);

        // The title page stands alone.
        const QString title = oneLine(pages.texts[0]);
        for (const QString& expected :
             {QStringLiteral("КНИГА"), QStringLiteral("на 2026 год"),
              QStringLiteral("ИП Петрова Анна Сергеевна"), QStringLiteral("690123456789"),
              QStringLiteral("руб."),
              regime == TaxRegime::usnIncome ? QStringLiteral("доходы")
                                             : QStringLiteral("доходы, уменьшенные на величину расходов")})
            EXPECT_TRUE(title.contains(expected)) << expected.toStdString();
        // No section starts on the title page.
        EXPECT_FALSE(title.contains(QStringLiteral("I. Доходы и расходы")));

        QString rest;
        for (int page = 1; page < pages.count(); ++page) {
            // The title page counts as sheet 1, so page index p prints as sheet p + 1.
            EXPECT_TRUE(oneLine(pages.texts[page]).contains(QStringLiteral("лист %1 из %2").arg(page + 1).arg(pages.count())));
            rest += oneLine(pages.texts[page]) + QLatin1Char(' ');
        }
        EXPECT_TRUE(oneLine(pages.texts[1]).contains(QStringLiteral("I. Доходы и расходы")));
        const bool expenses = regime == TaxRegime::usnIncomeExpense;
        // Section III appears only for income less expenses, and section IV only for income.
        EXPECT_EQ(rest.contains(QStringLiteral("III. Расчёт суммы убытка")), expenses);
        EXPECT_EQ(rest.contains(QStringLiteral("IV. Расходы, уменьшающие сумму налога")), !expenses);

        for (const Span& span : spans) {
            // A cumulative span sums quarters 1…through, while the others take the single quarter.
            const KudirTotals totals = span.cumulative ? book.through(span.through) : book.quarter(span.through);
            // The label and its amounts must appear together in this order on the printed pages.
            QString printed = span.label + QLatin1Char(' ') + oneLine(totals.income.format());
            if (expenses) {
                const UsnExpenseEstimate estimate = repo->usnExpenseEstimate(span.first, span.last);
                EXPECT_EQ(totals.income, estimate.income) << span.label.toStdString();
                EXPECT_EQ(totals.expense, estimate.recognisedExpensesMoney()) << span.label.toStdString();
                printed += QLatin1Char(' ') + oneLine(totals.expense.format());
            } else {
                EXPECT_EQ(totals.income, repo->usnIncomeEstimate(span.first, span.last).income)
                    << span.label.toStdString();
            }
            EXPECT_TRUE(rest.contains(printed)) << printed.toStdString();
        }
        // 200,00 + 100,00 in cash plus 100,00 by card.
        EXPECT_EQ(book.total().income, rub(400));
        // Rent 50,00 + goods 180,00 + contribution 40,00 + goods 60,00 = 330,00.
        EXPECT_EQ(book.total().expense, expenses ? rub(330) : Money());
        // Under "income" the contribution reduces the tax in section IV, never as an expense.
        EXPECT_EQ(book.contributionsThrough(4), expenses ? Money() : rub(40));
    }

    // The pictures of the book: its title page and the first page of section I.
    const QByteArray pdf = books.build(year(TaxRegime::usnIncomeExpense), PageFormat::a4(units::mm(20)));
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    EXPECT_TRUE(renderPdfPage(pdf, 0, 1.5).save(QDir(folder).filePath(QStringLiteral("kudir-title.png"))));
    EXPECT_TRUE(renderPdfPage(pdf, 1, 1.5).save(QDir(folder).filePath(QStringLiteral("kudir-section-1.png"))));
}

TEST_F(KudirBookTest, CsvOfTheYearByteForByte)
{
    // The export begins with a byte order mark and a one-line notice, before the header.
    const QString notice = QChar(0xFEFF) + QStringLiteral("Предварительный расчёт. Перед отправкой проверьте "
                                                         "данные с бухгалтером или налоговым консультантом.\n");
    const QString cash = QStringLiteral("\"Выручка от розничной продажи, наличные\"");
    const QString card = QStringLiteral(
        "\"Выручка от розничной продажи, безналичная оплата (сверьте дату с банковской выпиской)\"");
    const QString goods = QStringLiteral("\"Стоимость проданных товаров, оплаченных поставщикам\"");
    const auto check = [&](qint64 id) { return QStringLiteral("\"Чек №%1\"").arg(id); };
    struct Case
    {
        TaxRegime regime;
        QString expected;
    };
    // Rows are numbered in sequence across the year, while total rows leave the first three
    // columns empty. Quarter III prints 0,00 of income even with no sales. Under income alone the
    // contribution never appears as a row.
    const QList<Case> cases = {
        {TaxRegime::usnIncome,
         notice + QStringLiteral("№;Дата;Документ;Содержание операции;Доход\n") +
             QStringLiteral("1;15.01.2026;%1;%2;200,00\n").arg(check(saleIds[0]), cash) +
             QStringLiteral(";;;Итого за I квартал;200,00\n") +
             QStringLiteral("2;12.05.2026;%1;%2;100,00\n").arg(check(saleIds[1]), cash) +
             QStringLiteral(";;;Итого за II квартал;100,00\n;;;Итого за полугодие;300,00\n"
                            ";;;Итого за III квартал;0,00\n;;;Итого за 9 месяцев;300,00\n") +
             QStringLiteral("3;02.10.2026;%1;%2;100,00\n").arg(check(saleIds[2]), card) +
             QStringLiteral(";;;Итого за IV квартал;100,00\n;;;Итого за год;400,00\n")},
        {TaxRegime::usnIncomeExpense,
         notice + QStringLiteral("№;Дата;Документ;Содержание операции;Доход;Расход\n") +
             QStringLiteral("1;15.01.2026;%1;%2;200,00;\n").arg(check(saleIds[0]), cash) +
             QStringLiteral("2;10.03.2026;\"А-1\";\"Аренда\";;50,00\n") +
             QStringLiteral(";;;Итого за I квартал;200,00;50,00\n") +
             QStringLiteral("3;12.05.2026;%1;%2;100,00;\n").arg(check(saleIds[1]), cash) +
             QStringLiteral("4;30.06.2026;\"Справка-расчёт за 01.04.2026 — 30.06.2026\";%1;;180,00\n").arg(goods) +
             QStringLiteral(";;;Итого за II квартал;100,00;180,00\n;;;Итого за полугодие;300,00;230,00\n") +
             QStringLiteral("5;03.08.2026;\"Платёж от 03.08.2026\";\"Страховые взносы уплачены: фиксированные "
                            "взносы\";;40,00\n") +
             QStringLiteral(";;;Итого за III квартал;0,00;40,00\n;;;Итого за 9 месяцев;300,00;270,00\n") +
             QStringLiteral("6;02.10.2026;%1;%2;100,00;\n").arg(check(saleIds[2]), card) +
             QStringLiteral("7;31.12.2026;\"Справка-расчёт за 01.10.2026 — 31.12.2026\";%1;;60,00\n").arg(goods) +
             QStringLiteral(";;;Итого за IV квартал;100,00;60,00\n;;;Итого за год;400,00;330,00\n")},
    };
    for (const Case& c : cases) {
        repo->saveTaxProfile(BusinessForm::ip, false, c.regime);
        // Compared as UTF-8 bytes, so any change of quoting, separator or line end fails.
        EXPECT_EQ(repo->kudirCsv(in(1, 1, 0), in(12, 31, 0)).toUtf8(), c.expected.toUtf8())
            << taxRegimeCode(c.regime).toStdString();
    }
}

TEST_F(KudirBookTest, SavedBesideTheDatabaseAndPrintedOnA4)
{
    const KudirBook book = year(TaxRegime::usnIncome);
    const QByteArray pdf = books.build(book, PageFormat::a4(units::mm(20)));
    // The PDF is written as exports/kudir-2026.pdf under the database's data folder, and the call
    // returns that path.
    const QString path = repo->saveKudirPdf(2026, pdf);
    EXPECT_EQ(path, QDir(database->dataFolder()).absoluteFilePath(QStringLiteral("exports/kudir-2026.pdf")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf);
    // The export is logged in the audit with the file path as its new value.
    EXPECT_EQ(auditEntries(AuditAction::dataExported).first().newValue, path);

    // Default printer settings still give exactly one job, named after the book's year.
    ASSERT_TRUE(books.print(book, PrinterSettings()));
    ASSERT_EQ(platform->jobs.size(), 1);
    EXPECT_EQ(platform->jobs[0].jobName, QStringLiteral("КУДиР за 2026 год"));
    EXPECT_NEAR(platform->jobs[0].format.width, 595.28, 0.5);
}

} // namespace
} // namespace vildo::test
