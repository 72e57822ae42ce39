/*
 * Checks that FormBuilder turns a stock document, its lines and the parties into a PrintableForm
 * for each printed form: title, number, date, parties, columns, formatted rows, named totals,
 * notes and signature lines, plus the forms each document type offers. The helpers build documents
 * through the same fromMap path as stored rows, always with id 42 and a fixed UTC creation time,
 * and items with money in minor units. Amounts print with a decimal comma, quantities with three
 * decimals unless whole, and thousands with a non-breaking space.
 */
#include "domain/documents/form_builder.h"
#include "fixtures/record_rows.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace vildo;

namespace {

// Lets expected amounts be written with ordinary spaces; the builder separates thousands with
// U+00A0, so a plain space would not compare equal.
QString nbsp(QString text)
{
    return text.replace(QLatin1Char(' '), QChar(0x00A0));
}

// Builds the document the way a stored row is read; the fixed id of 42 is what a form shows when
// the number is empty.
StockDocument document(const QString& type, const QString& number, const QString& note = QString(),
                       const QString& externalNumber = QString())
{
    return StockDocument::fromMap(test::selectedRow(
        columns::stockDocument, {{QStringLiteral("id"), 42},
                                 {QStringLiteral("type"), type},
                                 {QStringLiteral("number"), number},
                                 {QStringLiteral("note"), note},
                                 {QStringLiteral("external_number"), externalNumber},
                                 // 22:30 UTC is already the next day in Moscow.
                                 {QStringLiteral("created_at"), QStringLiteral("2025-03-04 22:30:00")}}));
}

// Costs and prices are in minor units, so 1001 is 10,01; the price defaults to zero.
DocumentItem item(const QString& name, double quantity, qint64 costMinor, qint64 priceMinor = 0,
                  const QString& unit = QStringLiteral("шт"))
{
    DocumentItem line;
    line.name = name;
    line.quantity = quantity;
    line.costMoney = Money::fromMinor(costMinor);
    line.priceMoney = Money::fromMinor(priceMinor);
    line.unit = unit;
    return line;
}

// Returns the titles in order, so comparing the lists checks column order too.
QStringList titlesOf(const QList<FormColumn>& columns)
{
    QStringList titles;
    for (const FormColumn& column : columns)
        titles << column.title;
    return titles;
}

QStringList labelsOf(const PrintableForm& form)
{
    QStringList labels;
    for (const FormTotal& total : form.totals)
        labels << total.label;
    return labels;
}

// One const builder serves every test, so each form method used here must be callable on a const
// FormBuilder.
const FormBuilder builder;
const FormParty shop{QStringLiteral("Ромашка")};

TEST(FormBuilderTest, DeliveryNoteCarriesTheDocumentSupplierGoodsTotalAndSignatures)
{
    const FormParty supplier{QStringLiteral("Молоко-Опт")};
    const QList<DocumentItem> lines = {
        item(QStringLiteral("Сыр «Российский»"), 2.5, 1001, 0, QStringLiteral("кг")),
        item(QStringLiteral("Хлеб"), 3, 4550, 0, QString())};
    const PrintableForm form =
        builder.deliveryNote(supplier,
                             document(QStringLiteral("receipt"), QStringLiteral("ПН-2025-000007"),
                                      QStringLiteral("Срочно"), QStringLiteral("123")),
                             lines, shop, QStringLiteral("Иванова А. П."));

    EXPECT_EQ(form.kind, PrintableFormKind::deliveryNote);
    EXPECT_EQ(form.title, QStringLiteral("Товарная накладная"));
    EXPECT_EQ(form.number, QStringLiteral("ПН-2025-000007"));
    // The form's date is the document's creation time, so the stored evening in UTC prints as the
    // following day.
    EXPECT_EQ(FormBuilder::_date(form.date), QStringLiteral("05.03.2025"));
    EXPECT_EQ(form.organization.shopName, QStringLiteral("Ромашка"));
    ASSERT_TRUE(form.counterparty.has_value());
    EXPECT_EQ(form.counterparty->shopName, QStringLiteral("Молоко-Опт"));
    // The basis joins the supplier's own number from external_number with the document date.
    EXPECT_EQ(form.basis, QStringLiteral("Документ поставщика № 123 от 05.03.2025"));
    EXPECT_EQ(titlesOf(form.columns),
              (QStringList{QStringLiteral("№"), QStringLiteral("Наименование товара"), QStringLiteral("Ед."),
                           QStringLiteral("Кол-во"), QStringLiteral("Цена"), QStringLiteral("Сумма")}));
    ASSERT_EQ(form.rows.size(), 2);
    // 2.5 × 10,01 = 25,025, rounded half-up.
    EXPECT_EQ(form.rows[0].cells,
              (QStringList{QStringLiteral("1"), QStringLiteral("Сыр «Российский»"), QStringLiteral("кг"),
                           QStringLiteral("2,500"), QStringLiteral("10,01"), QStringLiteral("25,03")}));
    // An empty unit prints as шт, a whole quantity prints without decimals, and the price column
    // shows the cost, since these lines carry no price.
    EXPECT_EQ(form.rows[1].cells,
              (QStringList{QStringLiteral("2"), QStringLiteral("Хлеб"), QStringLiteral("шт"),
                           QStringLiteral("3"), QStringLiteral("45,50"), QStringLiteral("136,50")}));
    // The quantity total sums the rows as given, 2.5 + 3, regardless of unit.
    EXPECT_DOUBLE_EQ(form.totalQuantity(), 5.5);
    EXPECT_EQ(labelsOf(form), QStringList{QStringLiteral("Итого")});
    // The total adds the row sums in minor units, 25,03 + 136,50.
    EXPECT_EQ(form.total(QStringLiteral("Итого")), Money::fromMinor(2503 + 13650));
    EXPECT_EQ(form.note, QStringLiteral("Срочно"));
    // The receiving side is signed by the given name; the releasing side stays blank for the
    // supplier, and both carry the placeholder position.
    ASSERT_EQ(form.signatures.size(), 2);
    EXPECT_EQ(form.signatures[0].role, QStringLiteral("Отпустил"));
    EXPECT_EQ(form.signatures[0].position, QStringLiteral("должность"));
    EXPECT_EQ(form.signatures[0].name, QString());
    EXPECT_EQ(form.signatures[1].role, QStringLiteral("Принял"));
    EXPECT_EQ(form.signatures[1].position, QStringLiteral("должность"));
    EXPECT_EQ(form.signatures[1].name, QStringLiteral("Иванова А. П."));
    EXPECT_TRUE(form.footer.isEmpty());

    // No number: the id stands in; no external number: no basis.
    const PrintableForm bare = builder.deliveryNote(
        std::nullopt, document(QStringLiteral("receipt"), QString()), {}, shop, QString());
    EXPECT_EQ(bare.number, QStringLiteral("42"));
    EXPECT_TRUE(bare.basis.isEmpty());
    EXPECT_FALSE(bare.counterparty.has_value());
    // With no lines the Итого total reads zero.
    EXPECT_EQ(bare.total(QStringLiteral("Итого")), Money::zero());
}

TEST(FormBuilderTest, PartiesComeFromTheSettingsAndTheSupplierRequisites)
{
    // Default settings give the name Магазин, but a name set to empty stays empty, and one of only
    // spaces makes the whole party count as empty.
    EXPECT_EQ(builder.organizationFrom({}).shopName, QStringLiteral("Магазин"));
    EXPECT_EQ(builder.organizationFrom({.shopName = QString()}).shopName, QString());
    EXPECT_TRUE(builder.organizationFrom({.shopName = QStringLiteral("  ")}).isEmpty());

    const FormParty organization =
        builder.organizationFrom({.shopName = QStringLiteral("Ромашка"),
                                  .legalName = QStringLiteral("ИП Петров П. П."),
                                  .inn = QStringLiteral("772345678901"),
                                  .address = QStringLiteral("г. Тверь, ул. Мира, 1"),
                                  .phone = QStringLiteral("+7 900 000-00-00")});
    // The legal name takes precedence over the shop name for display.
    EXPECT_EQ(organization.displayName(), QStringLiteral("ИП Петров П. П."));
    // The requisites line joins the parts that are present with commas, each tagged: ИНН, the
    // address, then тел.; no KPP is shown when none is set.
    EXPECT_EQ(organization.requisitesLine(),
              QStringLiteral("ИНН 772345678901, г. Тверь, ул. Мира, 1, тел. +7 900 000-00-00"));
    EXPECT_TRUE(organization.kpp.isEmpty());
    EXPECT_TRUE(organization.bank.isEmpty());

    const FormParty supplier = builder.partyFrom(Supplier::fromMap(test::selectedRow(
        columns::supplier, {{QStringLiteral("id"), 7},
                            {QStringLiteral("name"), QStringLiteral("Молоко-Опт")},
                            {QStringLiteral("phone"), QStringLiteral("8 800 1")},
                            {QStringLiteral("full_name"), QStringLiteral("ООО «Молоко-Опт»")},
                            {QStringLiteral("inn"), QStringLiteral("6901000000")},
                            {QStringLiteral("kpp"), QStringLiteral("690101001")},
                            {QStringLiteral("legal_address"), QStringLiteral("г. Тверь")},
                            {QStringLiteral("bank_name"), QStringLiteral("ПАО Банк")},
                            {QStringLiteral("bank_account"), QStringLiteral("40702810000000000001")},
                            {QStringLiteral("bank_bik"), QStringLiteral("042809679")}})));
    // For a supplier, name fills shopName, full_name is what is displayed, and legal_address
    // serves as the address; the requisites add КПП after ИНН.
    EXPECT_EQ(supplier.shopName, QStringLiteral("Молоко-Опт"));
    EXPECT_EQ(supplier.displayName(), QStringLiteral("ООО «Молоко-Опт»"));
    EXPECT_EQ(supplier.requisitesLine(),
              QStringLiteral("ИНН 6901000000, КПП 690101001, г. Тверь, тел. 8 800 1"));
    // The bank line joins bank name, account as р/с and БИК.
    EXPECT_EQ(supplier.bank, QStringLiteral("ПАО Банк, р/с 40702810000000000001, БИК 042809679"));

    const FormParty plain = builder.partyFrom(Supplier::fromMap(test::selectedRow(
        columns::supplier, {{QStringLiteral("id"), 8}, {QStringLiteral("name"), QStringLiteral("Рынок")}})));
    // A supplier with only a name yields no bank line and an empty requisites line.
    EXPECT_TRUE(plain.bank.isEmpty());
    EXPECT_TRUE(plain.requisitesLine().isEmpty());
}

TEST(FormBuilderTest, WriteOffActNamesTheReasonOrLeavesALineForIt)
{
    const QList<DocumentItem> lines = {item(QStringLiteral("Молоко"), 2, 8000)};
    const PrintableForm blank = builder.writeOffAct(
        document(QStringLiteral("writeoff"), QStringLiteral("СП-1")), lines, shop, QStringLiteral("Сидоров"));
    EXPECT_EQ(blank.title, QStringLiteral("Акт о списании товаров"));
    EXPECT_FALSE(blank.counterparty.has_value());
    // With an empty note the reason is a blank line to fill by hand; a note becomes the reason, as
    // the second act shows.
    EXPECT_EQ(blank.note, QStringLiteral("Причина списания: ______________________"));
    EXPECT_EQ(labelsOf(blank), QStringList{QStringLiteral("Итого списано")});
    // A write-off act totals cost: 2 × 80,00 = 160,00.
    EXPECT_EQ(blank.total(QStringLiteral("Итого списано")), Money::fromMinor(16000));
    ASSERT_EQ(blank.signatures.size(), 3);
    EXPECT_EQ(blank.signatures[0].role, QStringLiteral("Председатель комиссии"));
    EXPECT_EQ(blank.signatures[1].role, QStringLiteral("Член комиссии"));
    // The given name goes to the third, materially responsible, signature; the commission lines
    // stay blank.
    EXPECT_EQ(blank.signatures[2].role, QStringLiteral("Материально ответственное лицо"));
    EXPECT_EQ(blank.signatures[2].name, QStringLiteral("Сидоров"));
    EXPECT_TRUE(blank.signatures[0].name.isEmpty());

    const PrintableForm reasoned = builder.writeOffAct(
        document(QStringLiteral("writeoff"), QStringLiteral("СП-1"), QStringLiteral("Истёк срок")), lines,
        shop, {});
    EXPECT_EQ(reasoned.note, QStringLiteral("Причина списания: Истёк срок"));
}

TEST(FormBuilderTest, InventoryListValuesTheCountedGoodsAtRetailPrice)
{
    // The inventory list values lines by their price, 200,01, not their cost of 1,00.
    const PrintableForm form = builder.inventoryList(
        document(QStringLiteral("inventory"), QStringLiteral("ИН-1")),
        {item(QStringLiteral("Чай"), 1.25, 100, 20001)}, shop, QStringLiteral("Сидоров"));
    EXPECT_EQ(form.title, QStringLiteral("Инвентаризационная опись товаров"));
    // The fourth column holds the counted quantity.
    EXPECT_EQ(titlesOf(form.columns).value(3), QStringLiteral("Фактически"));
    ASSERT_EQ(form.rows.size(), 1);
    // 1.25 × 200,01 = 250,0125.
    EXPECT_EQ(form.rows[0].cells,
              (QStringList{QStringLiteral("1"), QStringLiteral("Чай"), QStringLiteral("шт"),
                           QStringLiteral("1,250"), QStringLiteral("200,01"), QStringLiteral("250,01")}));
    EXPECT_EQ(form.total(QStringLiteral("Итого по описи")), Money::fromMinor(25001));
    // The note is a fixed statement, not the document's note.
    EXPECT_EQ(form.note,
              QStringLiteral("К началу проведения инвентаризации все документы сданы в бухгалтерию, все "
                             "товары оприходованы, выбывшие — списаны."));
    EXPECT_EQ(form.signatures.size(), 3);
}

TEST(FormBuilderTest, MatchingStatementSplitsSurplusFromShortageAndSaysWhenNothingDiffers)
{
    const StockDocument count = document(QStringLiteral("inventory"), QStringLiteral("ИН-2"));
    // Each line is name, unit, quantity on the books, quantity counted and price; the difference
    // is counted minus booked.
    const PrintableForm both = builder.matchingStatement(
        count,
        {{QStringLiteral("Чай"), QStringLiteral("шт"), 10, 12, Money::fromMinor(15000)},
         {QStringLiteral("Сахар"), QStringLiteral("кг"), 5, 4.5, Money::fromMinor(9999)}},
        shop, QStringLiteral("Сидоров"));
    EXPECT_EQ(both.title, QStringLiteral("Сличительная ведомость результатов инвентаризации"));
    EXPECT_EQ(titlesOf(both.columns),
              (QStringList{QStringLiteral("№"), QStringLiteral("Наименование товара"), QStringLiteral("Ед."),
                           QStringLiteral("По учёту"), QStringLiteral("Фактически"),
                           QStringLiteral("Расхождение"), QStringLiteral("Сумма")}));
    ASSERT_EQ(both.rows.size(), 2);
    EXPECT_EQ(
        both.rows[1].cells,
        (QStringList{QStringLiteral("2"), QStringLiteral("Сахар"), QStringLiteral("кг"), QStringLiteral("5"),
                     QStringLiteral("4,500"), QStringLiteral("-0,500"), QStringLiteral("50,00")}));
    // The printed sum is unsigned, 0.5 × 99,99 giving 50,00, while the row keeps the signed −0.5.
    EXPECT_DOUBLE_EQ(both.rows[1].quantity, -0.5);
    EXPECT_EQ(labelsOf(both), (QStringList{QStringLiteral("Излишки"), QStringLiteral("Недостачи")}));
    // The surplus is the tea alone, 2 × 150,00 = 300,00.
    EXPECT_EQ(both.total(QStringLiteral("Излишки")), Money::fromMinor(30000));
    // 0.5 × 99,99 = 49,995, rounded half-up.
    EXPECT_EQ(both.total(QStringLiteral("Недостачи")), Money::fromMinor(5000));
    EXPECT_TRUE(both.note.isEmpty());
    ASSERT_EQ(both.signatures.size(), 2);
    EXPECT_EQ(both.signatures[1].name, QStringLiteral("Сидоров"));

    const PrintableForm shortOnly = builder.matchingStatement(
        count, {{QStringLiteral("Чай"), QStringLiteral("шт"), 3, 1, Money::fromMinor(100)}}, shop, {});
    // A total label appears only for a side that has lines, so a shortage alone prints no surplus
    // total.
    EXPECT_EQ(labelsOf(shortOnly), QStringList{QStringLiteral("Недостачи")});

    // With no differing lines there are no rows or totals and the note says nothing differs; with
    // lines the note is empty.
    const PrintableForm none = builder.matchingStatement(count, {}, shop, {});
    EXPECT_TRUE(none.rows.isEmpty());
    EXPECT_TRUE(none.totals.isEmpty());
    EXPECT_EQ(none.note,
              QStringLiteral("Расхождений между данными учёта и фактическим наличием не выявлено."));
}

TEST(FormBuilderTest, ReturnNoteAndPurchaseOrderUseTheGoodsColumnsWithTheirOwnTexts)
{
    const QList<DocumentItem> lines = {item(QStringLiteral("Сок"), 4, 12000)};
    // The return note puts the document note into the basis rather than the note, and unlike the
    // delivery note the given name signs as the releasing side while the receiver stays blank.
    const PrintableForm back = builder.supplierReturnNote(
        FormParty{QStringLiteral("Сок-Опт")},
        document(QStringLiteral("supplier_return"), QStringLiteral("ВП-1"), QStringLiteral("Брак упаковки")),
        lines, shop, QStringLiteral("Сидоров"));
    EXPECT_EQ(back.title, QStringLiteral("Накладная на возврат товара поставщику"));
    EXPECT_EQ(back.basis, QStringLiteral("Брак упаковки"));
    EXPECT_TRUE(back.note.isEmpty());
    // 4 × 120,00 = 480,00.
    EXPECT_EQ(back.total(QStringLiteral("Итого")), Money::fromMinor(48000));
    ASSERT_EQ(back.signatures.size(), 2);
    EXPECT_EQ(back.signatures[0].role, QStringLiteral("Отпустил"));
    EXPECT_EQ(back.signatures[0].name, QStringLiteral("Сидоров"));
    EXPECT_EQ(back.signatures[1].role, QStringLiteral("Принял"));
    EXPECT_TRUE(back.signatures[1].name.isEmpty());

    const QDateTime date(QDate(2025, 6, 1), QTime(10, 0));
    // A purchase order is built from its parts rather than a stored document: supplier, date,
    // lines, note and number are taken as given.
    const PrintableForm order =
        builder.purchaseOrder(FormParty{QStringLiteral("Сок-Опт")}, date, lines, QStringLiteral("К пятнице"),
                              QStringLiteral("ЗК-5"), shop);
    EXPECT_EQ(order.title, QStringLiteral("Заказ поставщику"));
    EXPECT_EQ(order.number, QStringLiteral("ЗК-5"));
    EXPECT_EQ(order.date, date);
    EXPECT_EQ(order.note, QStringLiteral("К пятнице"));
    EXPECT_EQ(labelsOf(order), QStringList{QStringLiteral("Итого к поставке")});
    EXPECT_EQ(order.total(QStringLiteral("Итого к поставке")), Money::fromMinor(48000));
    ASSERT_EQ(order.signatures.size(), 1);
    EXPECT_EQ(order.signatures[0].role, QStringLiteral("Заказ составил"));
}

TEST(FormBuilderTest, ReconciliationActListsTheStatementWithItsBalances)
{
    SupplierStatement statement;
    statement.supplierId = 7;
    statement.from = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    statement.to = QDateTime(QDate(2025, 3, 31), QTime(23, 59));
    statement.opening = Money::fromMinor(100000);
    // Each statement line is date, operation, document number, debt, payment and running balance.
    statement.lines = {
        {QDateTime(QDate(2025, 1, 15), QTime(12, 0)), QStringLiteral("Поступление товара"),
         QStringLiteral("ПН-2025-000001"), Money::fromMinor(250000), Money(), Money::fromMinor(350000)},
        {QDateTime(QDate(2025, 2, 1), QTime(9, 0)), QStringLiteral("Оплата поставщику"), QString(), Money(),
         Money::fromMinor(300000), Money::fromMinor(50000)},
    };
    const FormParty supplier{QStringLiteral("Молоко-Опт")};
    const PrintableForm act = builder.reconciliationAct(supplier, shop, statement);
    EXPECT_EQ(act.title, QStringLiteral("Акт сверки взаимных расчётов"));
    // The act's number is the supplier id, its date the end of the period, and the basis the
    // period in dd.MM.yyyy.
    EXPECT_EQ(act.number, QStringLiteral("7"));
    EXPECT_EQ(act.date, statement.to);
    EXPECT_EQ(act.basis, QStringLiteral("за период с 01.01.2025 по 31.03.2025"));
    EXPECT_EQ(titlesOf(act.columns),
              (QStringList{QStringLiteral("№"), QStringLiteral("Дата"), QStringLiteral("Операция"),
                           QStringLiteral("Долг"), QStringLiteral("Оплата"), QStringLiteral("Сальдо")}));
    ASSERT_EQ(act.rows.size(), 2);
    // The document number joins the operation after a middle dot, an empty money cell prints blank
    // rather than 0,00, and only amounts of a thousand or more get a separator.
    EXPECT_EQ(act.rows[0].cells,
              (QStringList{QStringLiteral("1"), QStringLiteral("15.01.2025"),
                           QStringLiteral("Поступление товара · ПН-2025-000001"),
                           nbsp(QStringLiteral("2 500,00")), QString(), nbsp(QStringLiteral("3 500,00"))}));
    EXPECT_EQ(act.rows[1].cells, (QStringList{QStringLiteral("2"), QStringLiteral("01.02.2025"),
                                              QStringLiteral("Оплата поставщику"), QString(),
                                              nbsp(QStringLiteral("3 000,00")), QStringLiteral("500,00")}));
    // The row amount carries the debt; the quantity total is zero.
    EXPECT_EQ(act.rows[0].amountMoney, Money::fromMinor(250000));
    EXPECT_DOUBLE_EQ(act.totalQuantity(), 0);
    EXPECT_EQ(labelsOf(act), (QStringList{QStringLiteral("Сальдо на начало"), QStringLiteral("Начислено"),
                                          QStringLiteral("Оплачено"), QStringLiteral("Сальдо на конец")}));
    // Charged and paid sum the lines' debt and payment; the closing 500,00 equals 1 000 + 2 500 −
    // 3 000.
    EXPECT_EQ(act.totals[1].amountMoney, Money::fromMinor(250000));
    EXPECT_EQ(act.totals[2].amountMoney, Money::fromMinor(300000));
    EXPECT_EQ(act.totals[3].amountMoney, Money::fromMinor(50000));
    EXPECT_EQ(act.footer,
              QStringLiteral("Акт сверки составлен по данным программы. Подтвердите суммы с поставщиком "
                             "и бухгалтером."));
    ASSERT_EQ(act.signatures.size(), 2);
    EXPECT_EQ(act.signatures[0].role, QStringLiteral("От нашей организации"));
    EXPECT_EQ(act.signatures[1].role, QStringLiteral("От контрагента"));

    statement.lines.clear();
    // With no lines the closing balance equals the opening one.
    EXPECT_EQ(builder.reconciliationAct(supplier, shop, statement).total(QStringLiteral("Сальдо на конец")),
              Money::fromMinor(100000));
}

TEST(FormBuilderTest, EachDocumentTypeOffersItsForms)
{
    struct Case
    {
        const char* code;
        QList<FormOffer> offers;
    };
    // Internal use, surplus and transfer share a write-off act offered under the short label Акт.
    const QList<FormOffer> act = {{PrintableFormKind::writeOffAct, QStringLiteral("Акт")}};
    const Case cases[] = {
        {"receipt", {{PrintableFormKind::deliveryNote, QStringLiteral("Товарная накладная")}}},
        {"supplier_return",
         {{PrintableFormKind::supplierReturnNote, QStringLiteral("Возвратная накладная")}}},
        {"writeoff", {{PrintableFormKind::writeOffAct, QStringLiteral("Акт о списании")}}},
        {"inventory",
         {{PrintableFormKind::inventoryList, QStringLiteral("Инвентаризационная опись")},
          {PrintableFormKind::matchingStatement, QStringLiteral("Сличительная ведомость")}}},
        {"order", {{PrintableFormKind::purchaseOrder, QStringLiteral("Заказ поставщику")}}},
        {"internal_use", act},
        {"surplus", act},
        {"transfer", act},
        {"return", {}},
        {"", {}},
    };
    // Offers are compared as ordered lists, so inventory must offer the list before the matching
    // statement; customer returns and an empty code offer nothing.
    for (const Case& c : cases)
        EXPECT_EQ(formsOfferedFor(QString::fromUtf8(c.code)), c.offers) << c.code;
}

} // namespace
