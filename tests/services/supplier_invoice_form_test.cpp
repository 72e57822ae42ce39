/*
 * Checks that a receipt entered two days after its supplier's invoice takes its document date and
 * payment due date from that invoice, and that the delivery note printed from it cites the
 * invoice. The fixture acts as the administrator and wires a fake print platform into the printing
 * service and the form print service, next to a form builder. The test saves a product and a
 * supplier, creates the receipt and reads its dates back. It then moves the clock past the due
 * date to read the supplier's overdue amount, builds the delivery note, renders it to an A4 PDF
 * and searches the extracted text.
 */
#include "core/period.h"
#include "data/services/form_print_service.h"
#include "domain/documents/form_builder.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/pdf_pages.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"

using namespace vildo;

namespace {

using vildo::test::rub;

class SupplierInvoiceFormTest : public test::RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
    }

    std::shared_ptr<test::FakePrintPlatform> platform = std::make_shared<test::FakePrintPlatform>();
    PrintingService printing{platform};
    FormPrintService forms{printing};
    FormBuilder builder;
};

} // namespace

// Keyed in two days late, a receipt still dates and pays by the supplier's invoice, and its delivery note
// names that invoice as its basis.
TEST_F(SupplierInvoiceFormTest, ReceiptKeyedLateIsDatedPaidAndPrintedByTheSuppliersInvoice)
{
    // The clock stands two days after the invoice's 1 May date, so any date taken from the clock
    // instead of the invoice would show up in the checks below.
    clock->set(QDateTime(QDate(2024, 5, 3), QTime(1, 15))); // 01:15 local: still 2 May in UTC
    const Product milk = repo->saveProduct({.name = QStringLiteral("Молоко 3,2% 930 мл"), .price = rub(90)});
    // The ten payment days set here are what the due date below is counted from.
    db().run(QStringLiteral("INSERT INTO suppliers (name, payment_days) VALUES ('Молочный двор', 10)"));
    const qint64 supplier = db().lastInsertId();

    const qint64 id =
        repo->createDocument(DocumentDraft{.type = DocumentType::receipt,
                                           .lines = {{.product = milk, .quantity = 12, .cost = rub(61)}},
                                           .supplierId = supplier,
                                           .externalNumber = QStringLiteral("УТ-1452"),
                                           .externalDate = QDate(2024, 5, 1)});

    const StockDocument document = repo->documentById(id);
    // The document date is midnight local time on the invoice date, not the moment the receipt was
    // entered.
    EXPECT_EQ(document.documentDate().toLocalTime(), QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    const QVariant due = db().scalar(QStringLiteral("SELECT due_date FROM documents WHERE id = ?"), {id});
    EXPECT_EQ(Period::parseSql(due)->toLocalTime().date(), QDate(2024, 5, 11)) << "ten days from 1 May";

    // A day past the supplier's term, not past the one counted from the day it was keyed in.
    clock->set(QDateTime(QDate(2024, 5, 12), QTime(10, 0)));
    // On 12 May the whole receipt, 12 × 61 = 732 roubles, is overdue against the 11 May due date.
    // Counted from 3 May the due date would be 13 May and nothing would be overdue yet.
    EXPECT_EQ(repo->supplierAccount(supplier).overdue, rub(12 * 61));

    // The supplier party comes from the stored supplier of the document, and the buyer is a plain
    // named party.
    const PrintableForm form = builder.deliveryNote(
        builder.partyFrom(*repo->documentSupplier(id)), document, repo->documentItems(id),
        FormParty{QStringLiteral("Ромашка")}, QStringLiteral("Иванов И. И."));
    // simplified() collapses the line breaks and runs of spaces left by PDF text extraction, so
    // whole phrases can be matched.
    const QString text =
        test::readPdf(forms.build(form, PageFormat::a4(units::mm(20)))).allText().simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Основание: Документ поставщика № УТ-1452 от 01.05.2024")))
        << text.toStdString();
    // The note carries the first document number of the year and is again dated by the invoice,
    // not by the day it was entered.
    EXPECT_TRUE(text.contains(QStringLiteral("Товарная накладная № ПН-2024-000001 от 01.05.2024")))
        << text.toStdString();
}
