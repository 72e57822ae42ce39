/*
 * Renders forms built by FormBuilder through FormPrintService into A4 PDFs with 20 mm margins and
 * reads the text back, page by page. The tests cover long tables that run over pages with repeated
 * heads and continuation titles, first-page requisites and basis, summary and count wording for
 * each kind of form, printing through the dialog, and a saved picture of a delivery note. The
 * helpers make a receipt document from a selected-row map, document lines priced in kopecks, and
 * fixed organization and supplier parties. Text is compared after collapsing whitespace with
 * `flat`, or after dropping every space with `holds` when layout may wrap a line.
 */
#include "data/services/form_print_service.h"
#include "domain/documents/form_builder.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/pdf_pages.h"
#include "fixtures/record_rows.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vildo;

namespace {

// Page text with line breaks and no-break spaces read as plain spaces, so wrapped lines compare as written.
QString flat(const QString& text)
{
    return text.simplified();
}

// Whether the page holds the text, wherever the layout wrapped it: a wrapped line loses its space.
bool holds(const QString& page, const QString& text)
{
    // Both sides are squeezed the same way, so a match checks the order of the characters and
    // ignores where the spaces and line breaks fall.
    const auto squeezed = [](QString value) { return value.simplified().remove(QLatin1Char(' ')); };
    return squeezed(page).contains(squeezed(text));
}

// The tests expect this document dated 05.03.2025, the day after the stored 22:30 time. With no
// number, the forms fall back to the id 42.
StockDocument receipt(const QString& number, const QString& externalNumber = QString())
{
    return StockDocument::fromMap(test::selectedRow(
        columns::stockDocument, {{QStringLiteral("id"), 42},
                                 {QStringLiteral("type"), QStringLiteral("receipt")},
                                 {QStringLiteral("number"), number},
                                 {QStringLiteral("external_number"), externalNumber},
                                 {QStringLiteral("created_at"), QStringLiteral("2025-03-04 22:30:00")}}));
}

// costMinor is in kopecks: 1000 + i gives 10,01 … 10,80 roubles.
DocumentItem item(const QString& name, double quantity, qint64 costMinor,
                  const QString& unit = QStringLiteral("шт"))
{
    DocumentItem line;
    line.name = name;
    line.quantity = quantity;
    line.costMoney = Money::fromMinor(costMinor);
    line.unit = unit;
    return line;
}

// The first page expects these requisites joined as "ИНН …, address, тел. …" under the legal name.
FormParty organization()
{
    return FormBuilder().organizationFrom({.shopName = QStringLiteral("Ромашка"),
                                           .legalName = QStringLiteral("ИП Петрова Анна Сергеевна"),
                                           .inn = QStringLiteral("690123456789"),
                                           .address = QStringLiteral("г. Тверь, ул. Советская, 12"),
                                           .phone = QStringLiteral("+7 4822 55-10-10")});
}

// KPP and bank are filled so that the "Реквизиты" and "Банк" lines of the first page can be
// checked.
FormParty supplier()
{
    FormParty party{QStringLiteral("Молочный двор")};
    party.legalName = QStringLiteral("ООО «Молочный двор»");
    party.inn = QStringLiteral("6950001234");
    party.kpp = QStringLiteral("695001001");
    party.address = QStringLiteral("г. Тверь, Складской пр., 4");
    party.bank = QStringLiteral("ПАО Сбербанк, р/с 40702810463000001234, БИК 042809679");
    return party;
}

class FormPrintServiceTest : public ::testing::Test
{
protected:
    std::shared_ptr<test::FakePrintPlatform> platform = std::make_shared<test::FakePrintPlatform>();
    PrintingService printing{platform};
    FormPrintService forms{printing};
    FormBuilder builder;

    test::PdfPages render(const PrintableForm& form)
    {
        // 20 mm is 20 / 25.4 × 72 ≈ 56,69 pt, the margin the printing test checks.
        return test::readPdf(forms.build(form, PageFormat::a4(units::mm(20))));
    }
};

TEST_F(FormPrintServiceTest, LongTableRunsOverPagesWithRepeatedHeadsAndEveryLineOnce)
{
    QList<DocumentItem> lines;
    // Numbers are padded to two digits, so "Позиция 1" can never match inside "Позиция 10".
    for (int i = 1; i <= 80; ++i)
        lines << item(QStringLiteral("Позиция %1").arg(i, 2, 10, QLatin1Char('0')), 2, 1000 + i);
    const PrintableForm form = builder.deliveryNote(supplier(), receipt(QStringLiteral("ПН-2025-000017")),
                                                    lines, organization(), QStringLiteral("Иванов И. И."));
    const test::PdfPages pages = render(form);

    // Eighty rows cannot fit on fewer than three A4 pages.
    ASSERT_GE(pages.count(), 3);
    const QString continuation =
        QStringLiteral("Товарная накладная № ПН-2025-000017 от 05.03.2025 — продолжение");
    int lastRow = 0;
    for (int page = 0; page < pages.count(); ++page) {
        const QString text = flat(pages.texts[page]);
        // 595,28 × 841,89 pt is A4, 210 × 297 mm.
        EXPECT_NEAR(pages.sizes[page].width(), 595.28, 1) << page;
        EXPECT_NEAR(pages.sizes[page].height(), 841.89, 1) << page;
        // The table head appears on every page, exactly once.
        EXPECT_EQ(text.count(QStringLiteral("Наименование товара")), 1) << page;
        // Only pages after the first begin with the continuation title.
        EXPECT_EQ(text.startsWith(continuation), page > 0) << text.left(120).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("лист %1 из %2").arg(page + 1).arg(pages.count()))) << page;
        // Rows go on in order from page to page.
        for (int row = 1; row <= 80; ++row) {
            // lastRow carries over from one page to the next, so each row found must follow the
            // last one seen. A skipped, repeated or reordered row at a page break fails here.
            if (text.contains(QStringLiteral("Позиция %1").arg(row, 2, 10, QLatin1Char('0')))) {
                EXPECT_EQ(row, lastRow + 1) << page;
                lastRow = row;
            }
        }
    }
    // The order check alone does not show the table ended, so the last row must also have been
    // reached.
    EXPECT_EQ(lastRow, 80);
    const QString all = flat(pages.allText());
    // Each row also appears exactly once across the whole document.
    for (int row = 1; row <= 80; ++row)
        EXPECT_EQ(all.count(QStringLiteral("Позиция %1").arg(row, 2, 10, QLatin1Char('0'))), 1) << row;
    // Only the first page carries the requisites and the title block.
    EXPECT_EQ(all.count(QStringLiteral("ИП Петрова Анна Сергеевна")), 1);
    EXPECT_TRUE(flat(pages.texts[0]).contains(QStringLiteral("№ ПН-2025-000017 от 05.03.2025")));

    // 2 × (10,01 + … + 10,80) = 2 × 832,40.
    const QString last = flat(pages.texts.last());
    // The totals, the count line, the words and the signature block are expected on the final
    // page.
    EXPECT_TRUE(holds(last, QStringLiteral("Итого: 1 664,80 руб."))) << last.toStdString();
    // 80 lines of 2 each give a quantity of 160, printed without decimals.
    EXPECT_TRUE(holds(last, QStringLiteral("Всего наименований: 80, количество: 160")));
    EXPECT_TRUE(holds(
        last, QStringLiteral("Сумма прописью: Одна тысяча шестьсот шестьдесят четыре рубля 80 копеек")));
    EXPECT_TRUE(last.contains(QStringLiteral("Принял:")));
    EXPECT_TRUE(last.contains(QStringLiteral("Иванов И. И.")));
}

TEST_F(FormPrintServiceTest, FirstPageShowsBothPartiesBasisAndBlankPositionLines)
{
    // The external number "123" is what produces the "Основание" line.
    PrintableForm form =
        builder.deliveryNote(supplier(), receipt(QStringLiteral("ПН-2025-000018"), QStringLiteral("123")),
                             {item(QStringLiteral("Молоко 3,2%"), 12, 8950),
                              item(QStringLiteral("Сыр «Тверской»"), 1.25, 64000, QStringLiteral("кг"))},
                             organization(), QStringLiteral("Иванов И. И."));
    const QString text = flat(render(form).texts.value(0));

    // 12 × 89,50 = 1 074,00 plus 1,25 × 640,00 = 800,00 gives 1 874,00. The fractional weight
    // makes the total quantity print with three decimals, as 13,250.
    for (const char* expected : {
             "ИП Петрова Анна Сергеевна",
             "ИНН 690123456789, г. Тверь, ул. Советская, 12, тел. +7 4822 55-10-10",
             "Товарная накладная",
             "№ ПН-2025-000018 от 05.03.2025",
             "Контрагент: ООО «Молочный двор»",
             "Реквизиты: ИНН 6950001234, КПП 695001001, г. Тверь, Складской пр., 4",
             "Банк: ПАО Сбербанк, р/с 40702810463000001234, БИК 042809679",
             "Основание: Документ поставщика № 123 от 05.03.2025",
             "Сыр «Тверской» кг 1,250 640,00 800,00",
             "Итого: 1 874,00 руб.",
             "Всего наименований: 2, количество: 13,250",
             "Сумма прописью: Одна тысяча восемьсот семьдесят четыре рубля 00 копеек",
             "лист 1 из 1",
         })
        EXPECT_TRUE(holds(text, QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // A one-page form carries no continuation title.
    EXPECT_FALSE(text.contains(QStringLiteral("продолжение")));
    // Both positions are "должность": the word shows only as the two captions under the lines.
    EXPECT_EQ(text.count(QStringLiteral("должность")), 2);

    // A position equal to the caption word, apart from case and surrounding spaces, adds no third
    // occurrence, while a real position such as "Кладовщик" is printed.
    form.signatures[0].position = QStringLiteral(" ДОЛЖНОСТЬ ");
    form.signatures[1].position = QStringLiteral("Кладовщик");
    const QString changed = flat(render(form).texts.value(0));
    EXPECT_EQ(changed.count(QStringLiteral("должность"), Qt::CaseInsensitive), 2);
    EXPECT_TRUE(changed.contains(QStringLiteral("Кладовщик")));

    // Without legal name the trading name heads the page; without external number there is no basis.
    PrintableForm plain = builder.deliveryNote(std::nullopt, receipt(QString()), {},
                                               FormParty{QStringLiteral("Ромашка")}, QString());
    const QString bare = flat(render(plain).texts.value(0));
    EXPECT_TRUE(bare.startsWith(QStringLiteral("Ромашка"))) << bare.toStdString();
    // With an empty number the document's id 42 is used as its number.
    EXPECT_TRUE(bare.contains(QStringLiteral("№ 42 от 05.03.2025")));
    EXPECT_FALSE(bare.contains(QStringLiteral("Основание")));
    EXPECT_FALSE(bare.contains(QStringLiteral("Контрагент")));
}

// Checks which summary lines each kind of form prints: the balance in words for a reconciliation
// act, shortages and surpluses for a matching statement, and the written-off total for a write-off
// act.
TEST_F(FormPrintServiceTest, SummaryWordingFollowsTheKindOfForm)
{
    SupplierStatement statement;
    statement.supplierId = 7;
    statement.from = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    statement.to = QDateTime(QDate(2025, 3, 31), QTime(23, 59));
    statement.opening = Money::fromMinor(100000);
    // Opening 1 000,00 plus 2 500,00 received gives 3 500,00, and paying 4 000,00 leaves −500,00
    // as the closing balance.
    statement.lines = {
        {QDateTime(QDate(2025, 1, 15), QTime(12, 0)), QStringLiteral("Поступление товара"),
         QStringLiteral("ПН-2025-000001"), Money::fromMinor(250000), Money(), Money::fromMinor(350000)},
        {QDateTime(QDate(2025, 2, 1), QTime(9, 0)), QStringLiteral("Оплата поставщику"), QString(), Money(),
         Money::fromMinor(400000), Money::fromMinor(-50000)},
    };
    const QString act =
        flat(render(builder.reconciliationAct(supplier(), organization(), statement)).allText());
    for (const char* expected : {
             "Акт сверки взаимных расчётов",
             "№ 7 от 31.03.2025",
             "Основание: за период с 01.01.2025 по 31.03.2025",
             "Поступление товара · ПН-2025-000001",
             "Сальдо на начало: 1 000,00 руб.",
             "Сальдо на конец: -500,00 руб.",
             "Всего операций: 2",
             "Сальдо прописью: Минус пятьсот рублей 00 копеек",
             "Акт сверки составлен по данным программы. Подтвердите суммы с поставщиком и бухгалтером.",
             "От контрагента:",
         })
        EXPECT_TRUE(holds(act, QString::fromUtf8(expected))) << expected << "\n" << act.toStdString();
    // An act spells out the balance, never a sum.
    EXPECT_FALSE(act.contains(QStringLiteral("Сумма прописью")));

    // An inventory document with no number, used for all three stock forms below.
    const StockDocument count = StockDocument::fromMap(test::selectedRow(
        columns::stockDocument, {{QStringLiteral("id"), 5},
                                 {QStringLiteral("type"), QStringLiteral("inventory")},
                                 {QStringLiteral("created_at"), QStringLiteral("2025-03-01 10:00:00")}}));
    const QString matching =
        flat(render(builder.matchingStatement(
                        count, {{QStringLiteral("Чай"), QStringLiteral("шт"), 3, 1, Money::fromMinor(10000)}},
                        organization(), QString()))
                 .allText());
    EXPECT_TRUE(matching.contains(QStringLiteral("Недостачи: 200,00 руб.")));
    EXPECT_TRUE(matching.contains(QStringLiteral("Всего расхождений: 1")));
    EXPECT_FALSE(matching.contains(QStringLiteral("Излишки")));
    EXPECT_FALSE(matching.contains(QStringLiteral("прописью")));

    // With no rows the statement prints the no-differences sentence and no totals.
    const QString noDifferences =
        flat(render(builder.matchingStatement(count, {}, organization(), QString())).allText());
    EXPECT_TRUE(holds(noDifferences,
                      QStringLiteral("Расхождений между данными учёта и фактическим наличием не выявлено.")));
    EXPECT_FALSE(noDifferences.contains(QStringLiteral("Всего")));

    // No rows: the total is printed, the count line and the words are not.
    const QString empty =
        flat(render(builder.writeOffAct(count, {}, organization(), QStringLiteral("Сидоров"))).allText());
    EXPECT_TRUE(empty.contains(QStringLiteral("Итого списано: 0,00 руб.")));
    EXPECT_TRUE(empty.contains(QStringLiteral("Причина списания: ______________________")));
    EXPECT_FALSE(empty.contains(QStringLiteral("Всего наименований")));
    EXPECT_FALSE(empty.contains(QStringLiteral("прописью")));
}

// Calls the static helpers directly for kinds of form that no builder here produces.
TEST_F(FormPrintServiceTest, SubtitleAndCountLineCoverTheKindsNoBuilderMakes)
{
    PrintableForm card;
    card.kind = PrintableFormKind::stockCard;
    // The number is trimmed before it is printed.
    card.number = QStringLiteral(" 12 ");
    card.date = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
    card.rows = {FormRow{{}, 3, Money()}, FormRow{{}, 4, Money()}};
    EXPECT_EQ(FormPrintService::_subtitle(card), QStringLiteral("12, по состоянию на 05.03.2025"));
    // A stock card counts records and sums no quantity.
    EXPECT_EQ(FormPrintService::_countLine(card), QStringLiteral("Всего записей: 2"));
    card.setTotal(QStringLiteral("Итого"), Money::fromMinor(100));
    // A stock card spells no total, even when a total is set.
    EXPECT_FALSE(FormPrintService::_spelledTotal(card).has_value());

    PrintableForm invoice = card;
    invoice.kind = PrintableFormKind::invoice;
    invoice.number.clear();
    EXPECT_EQ(FormPrintService::_subtitle(invoice), QStringLiteral("от 05.03.2025"));
    // The quantities 3 + 4 = 7 are summed for an invoice.
    EXPECT_EQ(FormPrintService::_countLine(invoice), QStringLiteral("Всего наименований: 2, количество: 7"));
    // 100 kopecks are one rouble.
    EXPECT_EQ(FormPrintService::_spelledTotal(invoice),
              QStringLiteral("Сумма прописью: Один рубль 00 копеек"));

    // A quantity that sums to zero or less is left out of the count line.
    invoice.rows = {FormRow{{}, -1, Money()}};
    EXPECT_EQ(FormPrintService::_countLine(invoice), QStringLiteral("Всего наименований: 1"));
}

TEST_F(FormPrintServiceTest, PrintsThroughTheDialogOnA4WithTheFormNameAndNumberAsJob)
{
    // 10 × 70,00 = 700,00, the total checked on the printed page.
    const PrintableForm form = builder.purchaseOrder(supplier(), QDateTime(QDate(2025, 6, 2), QTime(9, 0)),
                                                     {item(QStringLiteral("Кефир"), 10, 7000)}, QString(),
                                                     QStringLiteral("ЗК-2025-000003"), organization());
    // Even with a printer chosen for direct printing, forms go through the dialog.
    const PrinterSettings settings = {.printerUrl = QStringLiteral("ipp://office"), .directPrint = true};
    // The platform lists the chosen printer, so the settings name a known device.
    platform->listed =
        QList<PrinterInfo>{{.url = QStringLiteral("ipp://office"), .name = QStringLiteral("Офис")}};

    EXPECT_TRUE(forms.printForm(form, settings));
    ASSERT_EQ(platform->jobs.size(), 1);
    const test::FakePrintPlatform::Job& job = platform->jobs[0];
    // The job went through the dialog and kept the printer's own settings.
    EXPECT_FALSE(job.direct);
    EXPECT_TRUE(job.usePrinterSettings);
    EXPECT_EQ(job.jobName, QStringLiteral("Заказ поставщику №ЗК-2025-000003"));
    // A4 in points: 210 / 25.4 × 72 and 297 / 25.4 × 72. Each margin is 20 mm, 20 / 25.4 × 72.
    EXPECT_NEAR(job.format.width, 595.275590551181, 1e-9);
    EXPECT_NEAR(job.format.height, 841.8897637795275, 1e-9);
    for (double margin :
         {job.format.marginLeft, job.format.marginTop, job.format.marginRight, job.format.marginBottom})
        EXPECT_NEAR(margin, 56.69291338582677, 1e-9);
    const test::PdfPages pages = test::readPdf(job.pdf);
    ASSERT_EQ(pages.count(), 1);
    EXPECT_TRUE(flat(pages.texts[0]).contains(QStringLiteral("Итого к поставке: 700,00 руб.")));
    EXPECT_TRUE(flat(pages.texts[0]).contains(QStringLiteral("Заказ составил:")));

    // When the dialog is declined, printForm reports failure.
    platform->dialogAccepts = false;
    EXPECT_FALSE(forms.printForm(form, settings));
}

// Leaves a picture of a delivery note beside the screen screenshots, for people to look at.
TEST_F(FormPrintServiceTest, SavesAPictureOfADeliveryNote)
{
    const QList<DocumentItem> lines = {
        item(QStringLiteral("Молоко «Вологодское» 3,2%, 1 л"), 24, 8950),
        item(QStringLiteral("Кефир 2,5%, 0,9 л"), 12, 7420),
        item(QStringLiteral("Сыр «Российский» весовой"), 3.45, 62000, QStringLiteral("кг")),
        item(QStringLiteral("Масло сливочное 82,5%, 180 г"), 20, 17990),
        item(QStringLiteral("Творог 9%, 200 г"), 15, 10450),
    };
    StockDocument document = StockDocument::fromMap(test::selectedRow(
        columns::stockDocument, {{QStringLiteral("id"), 17},
                                 {QStringLiteral("type"), QStringLiteral("receipt")},
                                 {QStringLiteral("number"), QStringLiteral("ПН-2025-000017")},
                                 {QStringLiteral("external_number"), QStringLiteral("МД-4512")},
                                 {QStringLiteral("note"), QStringLiteral("Товар принят без замечаний")},
                                 {QStringLiteral("created_at"), QStringLiteral("2025-03-05 07:15:00")}}));
    const PrintableForm form =
        builder.deliveryNote(supplier(), document, lines, organization(), QStringLiteral("Петрова А. С."));
    const QByteArray pdf = forms.build(form, PageFormat::a4(units::mm(20)));
    // Renders the first page at twice the base scale.
    const QImage page = test::renderPdfPage(pdf, 0, 2.0);
    ASSERT_FALSE(page.isNull());
    // The picture goes to a "screenshots" folder beside the test executable, created if it is
    // missing.
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    // Draws the render over white in an opaque format, so any transparent areas come out white in
    // the PNG.
    QImage flattened(page.size(), QImage::Format_RGB32);
    flattened.fill(Qt::white);
    QPainter(&flattened).drawImage(0, 0, page);
    EXPECT_TRUE(flattened.save(folder.filePath(QStringLiteral("delivery-note.png"))));
}

} // namespace
