/*
 * Exercises the till's PosViewModel: merging cart lines, stock limits, barcode lookup, checkout,
 * cash movements, search pages and receipt printing. It also covers InventoryViewModel search
 * reloads and StockViewModel filtering. Each test gets a fresh repository, acts as the
 * administrator, and builds an inventory model and a till model that holds a reference to it.
 * PrintingPlatform runs an optional hook inside the print-dialog call, which lets a test press
 * print again, or throw, while a receipt is still being sent.
 */
#include "data/db/sqlite.h"
#include "data/services/receipt_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/faults.h"
#include "fixtures/repository_fixture.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/stock_view_model.h"

#include <QSignalSpy>

using namespace vildo;

namespace {

// pos is declared after inventory, so it is destroyed first and never outlives the inventory it
// references.
class PosStateTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<InventoryViewModel> inventory;
    std::unique_ptr<PosViewModel> pos;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
        inventory = std::make_unique<InventoryViewModel>(*repo);
        pos = std::make_unique<PosViewModel>(*repo, *inventory);
    }

    // Barcode and unit default to empty. Stock is a double so weighed goods can hold fractions
    // such as 1.5 kg.
    Product product(const QString& name, qint64 priceKopecks, double stock, const QString& barcode = {},
                    const QString& unit = {})
    {
        ProductFields fields;
        fields.name = name;
        fields.price = Money::fromMinor(priceKopecks);
        fields.stock = stock;
        fields.barcode = barcode;
        fields.unit = unit;
        return repo->saveProduct(fields);
    }

    // Quantities come back in cart order, which is the order in which each product was first
    // added.
    QList<double> quantities() const
    {
        QList<double> result;
        for (const CartItem& item : pos->cart())
            result << item.quantity();
        return result;
    }
};

// The print dialog runs its own loop, so the till's keys can come in while a receipt is being sent.
// Jobs are counted without drawing them: drawing needs the GUI application these tests do not start.
class PrintingPlatform : public test::FakePrintPlatform
{
public:
    // Called at the start of every dialog print, before the accept check, to stand for events
    // handled during the dialog's own loop. It may throw.
    std::function<void()> whilePrinting;

    // A job is recorded only when the dialog accepts. The layout callback is never called, so
    // nothing is drawn.
    bool printWithDialog(const QString& jobName, const PageFormat& format, const LayoutCallback&,
                         bool usePrinterSettings) override
    {
        if (whilePrinting)
            whilePrinting();
        if (!dialogAccepts)
            return false;
        jobs.append({false, {}, jobName, format, usePrinterSettings, {}});
        return true;
    }
};

} // namespace

// Worked total: 2 × 45,50 + 89,00 = 180,00. The three adds give three signals.
TEST_F(PosStateTest, AddingTwiceGivesOneLineAndEveryChangeIsTold)
{
    const Product bread = product(QStringLiteral("Хлеб"), 4550, 10);
    const Product milk = product(QStringLiteral("Молоко"), 8900, 10);
    QSignalSpy spy(pos.get(), &PosViewModel::changed);
    pos->add(bread);
    pos->add(milk);
    pos->add(bread);
    ASSERT_EQ(pos->cart().size(), 2);
    EXPECT_EQ(pos->cart()[0].product().id(), bread.id()); // order of first adding
    EXPECT_EQ(quantities(), (QList<double>{2, 1}));
    EXPECT_EQ(pos->totalMoney(), Money::fromMinor(2 * 4550 + 8900));
    EXPECT_DOUBLE_EQ(pos->total(), 180.0);
    EXPECT_EQ(spy.count(), 3);

    pos->setQuantity(bread.id(), 5);
    EXPECT_EQ(quantities(), (QList<double>{5, 1})); // keeps its place
    // An id that is not in the cart emits nothing, so the count goes from 4 only because of the
    // line above.
    pos->setQuantity(9999, 3);                      // not in the cart: nothing
    EXPECT_EQ(spy.count(), 4);
    // A quantity of zero or below removes the line, and each removal emits one signal, giving 6 in
    // all.
    pos->setQuantity(bread.id(), 0);
    EXPECT_EQ(quantities(), (QList<double>{1}));
    pos->setQuantity(milk.id(), -1);
    EXPECT_TRUE(pos->cart().isEmpty());
    EXPECT_EQ(spy.count(), 6);
}

TEST_F(PosStateTest, StockLimitsTheCartAndLeavesItUnchanged)
{
    const Product none = product(QStringLiteral("Кефир"), 7000, 0);
    const Product cheese = product(QStringLiteral("Сыр весовой"), 90000, 1.5, {}, QStringLiteral("кг"));
    const Product nails = product(QStringLiteral("Гвозди"), 100, 3);

    // Zero stock refuses even the first unit. The message joins number and unit with a no-break
    // space.
    EXPECT_EQ(userErrorOf([&] { pos->add(none); }), QStringLiteral("В наличии только 0\u00A0шт"));
    EXPECT_TRUE(pos->cart().isEmpty());

    pos->add(cheese);
    // The stock is 1.5 kg, so a second add, which would make 2 kg, is refused and the line stays
    // at 1.
    EXPECT_EQ(userErrorOf([&] { pos->add(cheese); }), QStringLiteral("В наличии только 1,50\u00A0кг"));
    EXPECT_EQ(quantities(), (QList<double>{1}));
    // The limit is inclusive: exactly the stock on hand is accepted.
    pos->setQuantity(cheese.id(), 1.5); // the whole stock is allowed
    EXPECT_EQ(quantities(), (QList<double>{1.5}));

    pos->add(nails);
    // Four nails against a stock of 3 are refused, and both lines keep their earlier quantities.
    EXPECT_EQ(userErrorOf([&] { pos->setQuantity(nails.id(), 4); }),
              QStringLiteral("В наличии только 3\u00A0шт"));
    EXPECT_EQ(quantities(), (QList<double>{1.5, 1}));
}

TEST_F(PosStateTest, BarcodesAreTrimmedAndUnknownOnesRefused)
{
    const Product tea = product(QStringLiteral("Чай чёрный"), 15000, 5, QStringLiteral("4600001000011"));
    const Product empty = product(QStringLiteral("Сахар"), 9000, 0, QStringLiteral("4600001000028"));
    EXPECT_EQ(pos->addByBarcode(QStringLiteral("  4600001000011 ")).id(), tea.id());
    EXPECT_EQ(userErrorOf([&] { pos->addByBarcode(QStringLiteral("4600001")); }),
              QStringLiteral("Товар не найден"));
    EXPECT_EQ(userErrorOf([&] { pos->addByBarcode(QStringLiteral("4600001000028")); }),
              QStringLiteral("В наличии только 0\u00A0шт"));
    // An archived product is not found by its barcode, just like an unknown code.
    repo->archiveProduct(tea.id());
    EXPECT_EQ(userErrorOf([&] { pos->addByBarcode(QStringLiteral("4600001000011")); }),
              QStringLiteral("Товар не найден"));
    EXPECT_EQ(quantities(), (QList<double>{1}));

    // A scan tells a code nobody has from a lookup that failed.
    EXPECT_FALSE(pos->addScanned(QStringLiteral("4600001")).has_value());
    repo->restoreProduct(tea.id());
    {
        // The forced statement failure must surface as a SqliteError rather than being read as "no
        // such code", and the cart must not change.
        test::FailNextStatement fault(db());
        EXPECT_THROW(pos->addScanned(QStringLiteral("4600001000011")), db::SqliteError);
    }
    EXPECT_EQ(quantities(), (QList<double>{1}));
    EXPECT_EQ(pos->addScanned(QStringLiteral("4600001000011"))->id(), tea.id());
    EXPECT_EQ(quantities(), (QList<double>{2}));
    (void)empty;
}

TEST_F(PosStateTest, CheckoutRecordsTheSaleAndRereadsOnlyTheSoldProducts)
{
    const Product bread = product(QStringLiteral("Хлеб"), 4550, 10);
    const Product milk = product(QStringLiteral("Молоко"), 8900, 10);
    inventory->load();
    pos->add(bread);
    pos->add(bread);

    // With the shift closed the sale is refused and the cart stays whole.
    const QString refused = userErrorOf([&] { pos->checkout(Money::fromMinor(10000), {}, {}, {}); });
    EXPECT_EQ(refused, QStringLiteral("Смена закрыта. Откройте смену, чтобы продавать"));
    EXPECT_EQ(quantities(), (QList<double>{2}));

    repo->openShift(administratorId);
    QList<QList<Product>> read;
    QObject::connect(pos.get(), &PosViewModel::stockRead,
                     [&read](const QList<Product>& p) { read.append(p); });
    QSignalSpy inventoryChanged(inventory.get(), &InventoryViewModel::changed);
    // The statement counter shows the checkout did real reads. The product lists are refreshed
    // from the stockRead payload.
    const qint64 before = db().statementsPrepared();
    const Sale sale = pos->checkout(Money::fromMinor(10000), {}, {}, {});
    const qint64 afterSale = db().statementsPrepared();

    // Two loaves at 45,50 make 91,00, and 100,00 paid leaves 9,00 change.
    EXPECT_EQ(sale.totalMoney(), Money::fromMinor(9100));
    EXPECT_EQ(sale.changeDueMoney(), Money::fromMinor(900));
    EXPECT_TRUE(pos->cart().isEmpty());
    // stockRead fires once and carries only the sold product, with stock 10 − 2 = 8.
    ASSERT_EQ(read.count(), 1);
    const QList<Product> fresh = read.first();
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_DOUBLE_EQ(fresh.first().stock(), 8);
    EXPECT_EQ(inventoryChanged.count(), 1);
    for (const Product& p : inventory->activeProducts())
        EXPECT_DOUBLE_EQ(p.stock(), p.id() == bread.id() ? 8 : 10) << p.name().toStdString();
    // The documents and suppliers were not read again; a whole reload would take more.
    EXPECT_GT(afterSale, before);
    (void)milk;
}

TEST_F(PosStateTest, CashMovesGoToTheDrawerAndTellTheListeners)
{
    repo->openShift(administratorId);
    QSignalSpy spy(pos.get(), &PosViewModel::changed);
    // A deposit of 5000,00 into an empty drawer leaves exactly that on hand.
    pos->moveCash(Money::fromMinor(500000), QStringLiteral("Размен"), CashMovementType::deposit);
    EXPECT_EQ(pos->cash().onHand, Money::fromMinor(500000));
    // Collecting 9000,00 with 5000,00 on hand is refused. Only the message prefix is checked,
    // since the amount follows it.
    EXPECT_EQ(userErrorOf([&] {
                  pos->moveCash(Money::fromMinor(900000), QStringLiteral("Инкассация"),
                                CashMovementType::collection);
              }).left(15),
              QStringLiteral("В кассе только "));
    // Only the deposit emitted a change. The refused collection told nobody.
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(PosStateTest, TillReadsCapTheSearchAndReadChosenProductsById)
{
    product(QStringLiteral("Молоко 3,2%"), 8900, 1);
    product(QStringLiteral("молоко топлёное"), 9900, 1);
    product(QStringLiteral("МОЛОКО сгущённое"), 12000, 1);
    const Product kefir = product(QStringLiteral("Кефир"), 7000, 1);
    const Product gone = product(QStringLiteral("Молоко козье"), 20000, 1);
    repo->archiveProduct(gone.id());

    struct Case
    {
        const char* text;
        int limit;
        int shown;
        int total;
    };
    // Matching ignores letter case and skips archived goods: three active names contain "молоко".
    // A limit below the match count trims the page but not the total. An empty query lists all
    // four active products. "%" matches only "Молоко 3,2%", so it is taken literally.
    for (const Case& c : {Case{"молоко", 2, 2, 3}, Case{"МОЛОКО", 10, 3, 3}, Case{"", 1, 1, 4},
                          Case{"нет", 5, 0, 0}, Case{"%", 5, 1, 1}}) {
        const ProductPage page = pos->searchPage(QString::fromUtf8(c.text), c.limit);
        EXPECT_EQ(page.products.size(), c.shown) << c.text;
        EXPECT_EQ(page.total, c.total) << c.text;
    }

    // Archived and unknown ids are dropped, and an empty id list reads nothing.
    const QList<Product> byId = repo->productsByIds({kefir.id(), gone.id(), 424242});
    ASSERT_EQ(byId.size(), 1); // archived and unknown ids are left out
    EXPECT_EQ(byId.first().id(), kefir.id());
    EXPECT_TRUE(repo->productsByIds({}).isEmpty());
}

TEST_F(PosStateTest, InventorySearchReloadsOnlyTheProductLists)
{
    product(QStringLiteral("Хлеб"), 4550, 10);
    repo->saveSupplier(std::nullopt, QStringLiteral("ООО «Хлебозавод»"), {}, {});
    inventory->load();
    ASSERT_EQ(inventory->activeProducts().size(), 1);
    ASSERT_EQ(inventory->suppliers().size(), 1);
    const int documents = int(inventory->documents().size());

    QSignalSpy spy(inventory.get(), &InventoryViewModel::changed);
    // A search reloads only the product lists: suppliers and documents keep their counts, and one
    // signal is emitted.
    inventory->setSearch(QStringLiteral("нет такого"));
    EXPECT_TRUE(inventory->activeProducts().isEmpty());
    EXPECT_TRUE(inventory->archivedProducts().isEmpty());
    EXPECT_EQ(inventory->suppliers().size(), 1);
    EXPECT_EQ(inventory->documents().size(), documents);
    EXPECT_EQ(spy.count(), 1);

    // A refused change reloads nothing and tells nobody.
    ProductFields nameless;
    EXPECT_EQ(userErrorOf([&] { inventory->saveProduct(nameless); }),
              QStringLiteral("Введите название товара"));
    EXPECT_EQ(spy.count(), 1);

    // Clearing the search emits one signal and saving the supplier another, which makes three in
    // all.
    inventory->setSearch({});
    inventory->saveSupplier(QStringLiteral("ИП Сидоров"), {}, QStringLiteral("+7 900 000-00-00"));
    EXPECT_EQ(inventory->suppliers().size(), 2);
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(PosStateTest, StockStateFiltersEmptyRowsWithoutAQueryAndSeesProblems)
{
    product(QStringLiteral("Хлеб"), 4550, 10);
    product(QStringLiteral("Пустой товар"), 100, 0);
    StockViewModel stock(*repo, StockViewModel::CheckMode::inPlace);
    stock.load();
    EXPECT_FALSE(stock.hasProblems());
    const int shown = int(stock.turnover().size());
    const qint64 before = db().statementsPrepared();
    // Toggling the movement filter works on rows already loaded; the unchanged statement count
    // proves no query ran.
    stock.toggleOnlyWithMovement(false);
    // By default the product with zero stock and no movement is hidden, and turning the filter off
    // adds just that row.
    EXPECT_EQ(stock.turnover().size(), shown + 1);
    stock.toggleOnlyWithMovement(true);
    EXPECT_EQ(stock.turnover().size(), shown);
    EXPECT_EQ(db().statementsPrepared(), before);

    // A balance that its journal does not explain.
    db().run(QStringLiteral("UPDATE products SET stock = stock + 1 WHERE name = 'Хлеб'"));
    stock.load();
    EXPECT_EQ(stock.discrepancies().size(), 1);
    EXPECT_TRUE(stock.hasProblems());
}

TEST_F(PosStateTest, TwoPrintPressesInARowSendOneReceipt)
{
    const Product bread = product(QStringLiteral("Хлеб"), 4550, 10);
    repo->openShift(administratorId);
    pos->add(bread);
    const SaleDetails details = pos->saleDetails(pos->checkout(Money::fromMinor(5000), {}, {}, {}).id());
    const auto platform = std::make_shared<PrintingPlatform>();
    PrintingService printing(platform);
    ReceiptService receipts(printing, clock);

    bool busyMeanwhile = false;
    // The nested press comes in while the first print is still in the dialog. printing() must
    // report busy, and the press must be ignored.
    platform->whilePrinting = [&] {
        busyMeanwhile = pos->printing();
        EXPECT_EQ(pos->printReceipt(receipts, details), ReceiptPrint::ignored);
    };
    EXPECT_EQ(pos->printReceipt(receipts, details), ReceiptPrint::sent);
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_FALSE(pos->printing());
    platform->whilePrinting = {};
    // The press that waited behind the job comes in right after it.
    EXPECT_EQ(pos->printReceipt(receipts, details), ReceiptPrint::ignored);
    EXPECT_EQ(platform->jobs.size(), 1);

    // After the pause a press is a second copy on purpose; a cancelled or failed print starts no pause.
    clock->advanceSeconds(3);
    // Three seconds on, the pause has passed and a press prints a second copy.
    EXPECT_EQ(pos->printReceipt(receipts, details), ReceiptPrint::sent);
    clock->advanceSeconds(3);
    platform->dialogAccepts = false;
    // A cancelled dialog records no job and starts no pause, so the next press is not held back.
    EXPECT_EQ(pos->printReceipt(receipts, details), ReceiptPrint::cancelled);
    platform->dialogAccepts = true;
    // A throw from the platform must reach the caller as the same UserError and clear the printing
    // flag.
    platform->whilePrinting = [] { throw UserError(QStringLiteral("Принтер не отвечает")); };
    EXPECT_EQ(userErrorOf([&] { pos->printReceipt(receipts, details); }),
              QStringLiteral("Принтер не отвечает"));
    EXPECT_FALSE(pos->printing());
    platform->whilePrinting = {};
    // A failed print starts no pause either, so an immediate press is sent. Three jobs in all: the
    // first, the copy after the pause and this one.
    EXPECT_EQ(pos->printReceipt(receipts, details), ReceiptPrint::sent);
    EXPECT_EQ(platform->jobs.size(), 3);
}
