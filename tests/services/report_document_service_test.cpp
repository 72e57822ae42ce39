/*
 * Checks the PDF control report that ReportDocumentService builds from a ControlReport and the
 * shop requisites: headings and their numbering, empty-section text, paging of a long product
 * table with a running header, number and money formatting, and the print job. The fixture wires a
 * fake print platform into a PrintingService, then into the document service with a fixed clock,
 * so the compiled date and time are known. Built PDFs are read back as per-page text and sizes
 * through test::readPdf. The second fixture runs on a real repository and checks that the
 * dashboard, turnover report and report mail give one stock value.
 */
#include "data/services/report_document_service.h"
#include "data/services/report_mail_content.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/pdf_pages.h"
#include "fixtures/record_rows.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

using namespace vildo;

namespace {

using vildo::test::plain;

// The text without any white space: the PDF reader may drop a space after a number's point.
QString squeezed(const QString& text)
{
    // QChar::isSpace also counts the no-break space, so an amount matches whichever kind of space
    // the formatter or the PDF reader puts between digit groups.
    QString result;
    for (const QChar c : text) {
        if (!c.isSpace())
            result += c;
    }
    return result;
}

Product product(int i)
{
    // The name is zero-padded to three digits, so "Товар 300" matches only product 300 and cannot
    // be a prefix of another name.
    return Product::fromMap(test::selectedRow(
        columns::product,
        {{QStringLiteral("id"), i},
         {QStringLiteral("name"), QStringLiteral("Товар %1").arg(i, 3, 10, QLatin1Char('0'))},
         {QStringLiteral("barcode"), QStringLiteral("46000%1").arg(i)},
         {QStringLiteral("unit"), QStringLiteral("шт")},
         {QStringLiteral("stock"), 2.5},
         {QStringLiteral("price_minor"), 12000},
         {QStringLiteral("cost_minor"), 8000}}));
}

// Members are built in declaration order: the print platform first, then the printing service that
// holds it, then the document service that holds the printing service. Reordering them would hand
// a member an object that is not built yet.
class ReportDocumentTest : public ::testing::Test
{
protected:
    std::shared_ptr<test::FakePrintPlatform> platform = std::make_shared<test::FakePrintPlatform>();
    PrintingService printing{platform, QStringList{}, QStringList{}};
    ReportDocumentService documents{printing,
                                    std::make_shared<FixedClock>(QDateTime(QDate(2024, 6, 1), QTime(9, 30)))};
    ShopRequisites settings = {.shopName = QStringLiteral(" Ромашка "),
                               .inn = QStringLiteral("690123456789")};

    // A one-month report with summary figures and one employee, and no products or movements, so
    // the sections that use those lists print as empty.
    static ControlReport may()
    {
        ControlReport report;
        report.from = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
        report.to = QDateTime(QDate(2024, 5, 31), QTime(23, 59));
        // Gross revenue minus returns is 1500000 − 50000 = 1450000 kopecks, which the first test
        // expects as "14 500,00 руб.".
        report.summary.grossRevenue = Money::fromMinor(1500000);
        report.summary.returnsRevenue = Money::fromMinor(50000);
        report.summary.grossCost = Money::fromMinor(900000);
        report.summary.salesCount = 12;
        report.summary.stockValue = Money::fromMinor(4560000);
        report.employees = {
            {QStringLiteral("Анна"), 12, Money::fromMinor(1500000), Money::fromMinor(600000)}};
        return report;
    }
    test::PdfPages build(const ControlReport& report, const QList<ReportSection>& sections)
    {
        return test::readPdf(documents.buildReport(report, sections, settings));
    }
};

TEST_F(ReportDocumentTest, HeadingsAreNumberedAmongThePrintedSectionsAndEmptyTablesSaySo)
{
    // Cash is passed before summary, yet the summary is expected as heading 1 and cash as heading
    // 2. Numbering therefore follows the report's own section order, not the order of the list.
    // Cash has no movements, so it shows the no-data sentence.
    const auto pages = build(may(), {ReportSection::cash, ReportSection::summary});
    const QString text = plain(pages.allText());
    for (const char* expected :
         {"Ромашка", "ИНН 690123456789", "КОНТРОЛЬНЫЙ ОТЧЁТ", "за период с 01.05.2024 по 31.05.2024",
          "Дата составления: 01.06.2024 09:30", "1. Основные показатели", "Выручка", "14 500,00 руб.",
          "Продаж за период", "2. Движение денег", "Данных за период нет.", "Отчёт составил:",
          "Руководитель:", "расшифровка подписи", "Сформировано программой «Вилдо»", "Лист 1 из 1"})
        EXPECT_TRUE(squeezed(text).contains(squeezed(QString::fromUtf8(expected)))) << expected << "\n"
                                                                                    << text.toStdString();

    // With topProducts as the only section, the title and the signature block still print, but no
    // heading carries a number.
    const QString onlyTop = plain(build(may(), {ReportSection::topProducts}).allText());
    EXPECT_TRUE(onlyTop.contains(QStringLiteral("КОНТРОЛЬНЫЙ ОТЧЁТ")));
    EXPECT_TRUE(onlyTop.contains(QStringLiteral("Отчёт составил")));
    EXPECT_FALSE(onlyTop.contains(QStringLiteral("1. ")));
}

TEST_F(ReportDocumentTest, ALargeCatalogueShowsTheFirstThreeHundredOverPagesWithARunningHeader)
{
    ControlReport report = may();
    // 450 products is more than the 300 the report prints, and enough to need more than two pages.
    for (int i = 1; i <= 450; ++i)
        report.products << product(i);
    const auto pages = build(report, {ReportSection::products});
    ASSERT_GT(pages.count(), 2);
    const QString text = plain(pages.allText());
    // Product 300 is printed and product 301 is not, so the table keeps the first 300 rows in list
    // order.
    EXPECT_TRUE(text.contains(QStringLiteral("Товар 300")));
    EXPECT_FALSE(text.contains(QStringLiteral("Товар 301")));
    EXPECT_TRUE(text.contains(QStringLiteral("2,50 шт")));
    // Matches 2.5 units at a cost of 8000 kopecks: 2.5 × 80,00 = 200,00 руб.
    EXPECT_TRUE(text.contains(QStringLiteral("200,00 руб.")));
    // Page 0 carries the full title block instead, so the running header starts on the second
    // page.
    EXPECT_FALSE(pages.texts[0].contains(QStringLiteral("Контрольный отчёт за")));
    for (int page = 1; page < pages.count(); ++page) {
        EXPECT_TRUE(plain(pages.texts[page])
                        .contains(QStringLiteral("Контрольный отчёт за 01.05.2024 — 31.05.2024 · Ромашка")))
            << page;
        // The table's head is drawn again over the rows a page break carries on.
        EXPECT_TRUE(pages.texts[page].contains(QStringLiteral("Сумма склада"))) << page;
        EXPECT_TRUE(
            pages.texts[page].contains(QStringLiteral("Лист %1 из %2").arg(page + 1).arg(pages.count())));
    }
    // 595.28 points is the width of an A4 page.
    EXPECT_NEAR(pages.sizes[0].width(), 595.28, 0.5);

    // Renders the first page of a report with every section and a few rows into an image in the
    // screenshots folder next to the test binary, so the layout can be looked at by eye.
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    ControlReport shop = may();
    for (int i = 1; i <= 12; ++i)
        shop.products << product(i);
    shop.cashMovements = {{QDateTime(QDate(2024, 5, 2), QTime(10, 15)),
                           QStringLiteral("sale"),
                           Money::fromMinor(25000),
                           {},
                           QStringLiteral("Анна")},
                          {QDateTime(QDate(2024, 5, 2), QTime(18, 0)), QStringLiteral("collection"),
                           Money::fromMinor(-100000), QStringLiteral("В банк"),
                           QStringLiteral("Администратор")}};
    // The second movement has a negative amount and a comment, and the first has an empty comment,
    // so both shapes of cash row appear on the page.
    const QByteArray pdf = documents.buildReport(shop, ReportSectionValue::all(), settings);
    EXPECT_TRUE(test::renderPdfPage(pdf, 0, 2).save(QDir(folder).filePath(QStringLiteral("report.png"))));
}

TEST_F(ReportDocumentTest, QuantitiesAndAmountsAndThePrintJob)
{
    // A movement shows its product's unit.
    ControlReport moves = may();
    // The movement carries its unit as its last field, and the quantity is expected as "-1,25 кг"
    // with a decimal comma.
    moves.stockMovements = {{QDateTime(QDate(2024, 5, 3), QTime(9, 0)), QStringLiteral("Сыр весовой"),
                             QStringLiteral("out"), -1.25, QStringLiteral("Списание"), QStringLiteral("кг")}};
    EXPECT_TRUE(
        plain(build(moves, {ReportSection::stockMovements}).allText()).contains(QStringLiteral("-1,25 кг")));
    // −123450 kopecks gives the minus sign before the grouped rubles: "-1 234,50 руб.".
    EXPECT_EQ(plain(ReportDocumentService::moneyText(Money::fromMinor(-123450))),
              QStringLiteral("-1 234,50 руб."));

    // Printing sends exactly one job to the platform. The job is not marked direct, carries the
    // report's job name, and its PDF holds the requested summary section.
    ASSERT_TRUE(documents.printReport(may(), {ReportSection::summary}, settings));
    ASSERT_EQ(platform->jobs.size(), 1);
    EXPECT_FALSE(platform->jobs[0].direct);
    EXPECT_EQ(platform->jobs[0].jobName, QStringLiteral("Контрольный отчёт"));
    EXPECT_TRUE(
        test::readPdf(platform->jobs[0].pdf).allText().contains(QStringLiteral("1. Основные показатели")));
}

class StockValueEverywhereTest : public test::RepositoryTest
{
protected:
    std::shared_ptr<test::FakePrintPlatform> platform = std::make_shared<test::FakePrintPlatform>();
    PrintingService printing{platform, QStringList{}, QStringList{}};
    std::unique_ptr<ReportDocumentService> documents;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        // The base SetUp has to run first, because the document service is built from the
        // repository's clock.
        documents = std::make_unique<ReportDocumentService>(printing, clock);
        actAs(administratorId);
    }
    Product kilos(const QString& name, qint64 costMinor, double stock)
    {
        // The sale price is set to twice the cost; only the cost feeds the stock value checked
        // below.
        return repo->saveProduct({.name = name,
                                  .unit = QStringLiteral("кг"),
                                  .price = Money::fromMinor(costMinor * 2),
                                  .cost = Money::fromMinor(costMinor),
                                  .stock = stock});
    }
};

TEST_F(StockValueEverywhereTest, DashboardStockReportDocumentAndMailShowOneFigure)
{
    // Fractional kilos at odd-kopeck costs: the sum rounded once (2 550,07), each product at its rounded
    // average (2 550,10) and each batch on its own (2 550,06) all differ.
    const Product cheese = kilos(QStringLiteral("Сыр «Российский»"), 81827, 1.125);
    const Product sausage = kilos(QStringLiteral("Колбаса «Докторская»"), 77175, 0.333);
    repo->createDocument({{.product = cheese, .quantity = 3.7, .cost = Money::fromMinor(10749)},
                          {.product = sausage, .quantity = 1.25, .cost = Money::fromMinor(77985)}},
                         {}, std::nullopt, std::nullopt, DocumentType::receipt);

    const QDateTime now = clock->now();
    // The same instant is used as both the start and the end of the period for all three sources,
    // so only closing stock is compared.
    const Money dashboard = repo->reportSummary(now, now).stockValue;
    Money stockReport;
    // The stock report's figure is the sum of each row's closing value in Money.
    for (const TurnoverRow& row : repo->turnoverReport(now, now))
        stockReport = stockReport + row.closingValueMoney();
    const ReportMailContent mail = reportMailContent(
        *repo, *documents, {.from = now.date(), .to = now.date(), .sections = {ReportSection::summary}});

    // The dashboard figure must equal the per-batch sum, and the turnover rows, the mail figures
    // and the text of the mailed PDF must all equal the dashboard.
    EXPECT_EQ(dashboard, Money::fromMinor(255006));
    EXPECT_EQ(stockReport, dashboard);
    EXPECT_EQ(mail.figures.stockValue, dashboard);
    const QString text = squeezed(plain(test::readPdf(mail.pdf).allText()));
    EXPECT_TRUE(text.contains(squeezed(QStringLiteral("Стоимость остатков 2 550,06 руб."))))
        << text.toStdString();
}

} // namespace
