/*
 * Checks the receipt PDFs for a sale to a customer who gets a percentage discount and pays part on
 * account, and for a return of one item from that sale. Before each test the fixture builds a
 * PrintingService over a fake print platform and a ReceiptService over it and the test clock, then
 * acts as administrator and opens a shift. Each PDF is read back as text and matched against the
 * expected lines.
 */
#include "data/services/receipt_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/pdf_pages.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"

using namespace vildo;

namespace {

using vildo::test::rub;

// Anna buys 2 × 500,00 with her 5 % discount, 300,00 of the 950,00 on her account, and brings one back.
class CustomerReceiptTest : public test::RepositoryTest
{
protected:
    std::shared_ptr<test::FakePrintPlatform> platform = std::make_shared<test::FakePrintPlatform>();
    std::unique_ptr<PrintingService> printing;
    std::unique_ptr<ReceiptService> receipts;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        printing = std::make_unique<PrintingService>(platform, QStringList{}, QStringList{});
        receipts = std::make_unique<ReceiptService>(*printing, clock);
        actAs(administratorId);
        repo->openShift(administratorId);
    }

    // Turns no-break spaces into plain ones, so expected strings written with ordinary spaces
    // match the text read back.
    static QString plain(QString text)
    {
        text.replace(QChar(0x00A0), QLatin1Char(' '));
        return text;
    }
};

TEST_F(CustomerReceiptTest,
       TheSalesReceiptNamesTheCustomerHisDiscountAndTheCreditAndTheReturnTheDebtWrittenOff)
{
    const Product coffee =
        repo->saveProduct({.name = QStringLiteral("Кофе"), .price = rub(500), .cost = rub(300), .stock = 20});
    // The 5 here is the percentage the receipt prints as "Скидка покупателя 5 %".
    const Customer anna =
        repo->saveCustomer(std::nullopt, QStringLiteral("Анна Смирнова"), {}, {}, {}, 5, rub(1000), {});
    // 2 × 500,00 = 1 000,00, less 5 % = 950,00, paid as 650,00 in cash plus 300,00 on her account.
    const Sale sale =
        repo->createSale(rub(650), {}, {}, {}, {CartItem(coffee, 2)}, CustomerSale{anna.id(), rub(300)});
    const ReceiptData data = ReceiptData::of(repo->saleDetails(sale.id()));
    const QString text = plain(
        test::readPdf(receipts->buildReceipt(data, ReceiptService::requestedFormat(data.printer))).allText());
    for (const char* expected : {"Скидка покупателя 5 %", "−50,00 руб.", "ИТОГО", "950,00 руб.", "Покупатель",
                                 "Анна Смирнова", "В долг", "300,00 руб.", "наличными"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // Takes back one unit of the sale's first line.
    const qint64 returnId = repo->returnSaleItems({{1, repo->saleLines(sale.id()).first().id()}}, sale.id(),
                                                  QStringLiteral("Не подошёл"));
    const SaleReturnDetails details = repo->saleReturnDetails(returnId);
    const QString back = plain(
        test::readPdf(receipts->buildReturnReceipt(details, ReceiptService::requestedFormat(details.printer)))
            .allText());
    // 475,00 back: 300,00 off her debt, 175,00 in cash.
    for (const char* expected :
         {"К ВОЗВРАТУ", "475,00 руб.", "В счёт долга", "300,00 руб.", "Наличными", "175,00 руб."})
        EXPECT_TRUE(back.contains(QString::fromUtf8(expected))) << expected << "\n" << back.toStdString();
    // The sale had no card payment, so the refund must not name a card part.
    EXPECT_FALSE(back.contains(QStringLiteral("На карту"))) << back.toStdString();
}

} // namespace
