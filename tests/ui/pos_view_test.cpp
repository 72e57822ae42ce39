/*
 * Drives the point-of-sale page the way a cashier, a keyboard and a barcode scanner would, then
 * checks what reaches the cart, the database, the drawer total and the messages on screen. The
 * fixture builds the printing, receipt, inventory, sale and session models over the test
 * repository and logs in. Only after that does it build the page, because the page reads its
 * product list when it is constructed. Every modal dialog goes through the Dialogs exec handler,
 * which records the dialog's object name and hands the dialog to the next queued answer, or
 * rejects it when no answer is queued. Keys are sent one character at a time to whichever widget
 * has focus, and can be stamped by a private clock so the page can tell a scanner's burst from
 * hand typing. settle() flushes posted events and deferred deletes between steps.
 */
#include "app/app.h"
#include "app/composition.h"
#include "data/db/sqlite.h"
#include "data/services/printing_service.h"
#include "data/services/receipt_service.h"
#include "domain/sales/barcodes.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/faults.h"
#include "fixtures/pdf_pages.h"
#include "fixtures/repository_fixture.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/core/key_button.h"
#include "ui/core/snack_bar.h"
#include "ui/features/pos/cart_panel.h"
#include "ui/features/pos/checkout_dialog.h"
#include "ui/features/pos/customer_panel.h"
#include "ui/features/pos/close_shift_dialog.h"
#include "ui/features/pos/pos_view.h"
#include "ui/features/pos/product_tile.h"
#include "ui/features/pos/scan_field.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/session_view_model.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>

using namespace vildo;

namespace {

class PosViewTest : public test::RepositoryTest
{
protected:
    // Held through a shared pointer so that both the printing service and the test hold it; tests
    // read its jobs list to see what was sent to print and how.
    std::shared_ptr<test::FakePrintPlatform> platform = std::make_shared<test::FakePrintPlatform>();
    std::unique_ptr<PrintingService> printing;
    std::unique_ptr<ReceiptService> receipts;
    std::unique_ptr<InventoryViewModel> inventory;
    std::unique_ptr<PosViewModel> pos;
    std::unique_ptr<SessionViewModel> session;
    std::unique_ptr<QWidget> window;
    // Owned by the window through Qt parenting; only a raw pointer is kept here, and it is set
    // again each time a page is built.
    PosView* page = nullptr;

    // Each dialog the page opens takes the next answer; a dialog nobody answers is cancelled.
    QList<std::function<void(QDialog&)>> answers;
    // Object names of the dialogs given to the exec handler, in the order they opened; tests use
    // it to prove that a dialog did or did not open.
    QStringList opened;

    // Order matters: the receipt service holds the printing service, and the sale model holds the
    // inventory model, so each one is built after what it uses. The session is initialized before
    // the login.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        AppTheme::apply(*qApp);
        printing = std::make_unique<PrintingService>(platform);
        receipts = std::make_unique<ReceiptService>(*printing, clock);
        inventory = std::make_unique<InventoryViewModel>(*repo);
        pos = std::make_unique<PosViewModel>(*repo, *inventory);
        session = std::make_unique<SessionViewModel>(*repo);
        session->initialize();
        session->login(QStringLiteral("2793"));
    }

    void TearDown() override
    {
        // The handler lambda captures this fixture, so it is cleared first; a dialog opened during
        // teardown then cannot reach a fixture that is being destroyed.
        Dialogs::setExecHandler({});
        // The page was given the session and sale models, so the window that owns the page is
        // destroyed before those models.
        window.reset();
        session.reset();
        pos.reset();
        inventory.reset();
    }

    // A search delay of 0 makes a typed search run without waiting for a timer. The handler shows
    // the dialog and processes events before answering, so focus and visibility are real while the
    // answer runs. It then hides the dialog, makes the main window active again for later focus
    // checks, and returns dialog.result() as exec would.
    PosView::Hooks testHooks()
    {
        PosView::Hooks hooks;
        hooks.receipts = receipts.get();
        hooks.searchDelayMs = 0;
        Dialogs::setExecHandler([this](QDialog& dialog) {
            opened << dialog.objectName();
            dialog.show();
            QCoreApplication::processEvents();
            if (answers.isEmpty())
                dialog.reject();
            else
                answers.takeFirst()(dialog);
            dialog.hide();
            QApplication::setActiveWindow(window.get());
            return dialog.result();
        });
        return hooks;
    }

    // Activation is requested and also set directly because focusWidget() and key delivery follow
    // the active window; a window that is not active would leave focused() empty.
    void showWindow(int width, int height)
    {
        window->resize(width, height);
        window->show();
        window->windowHandle()->requestActivate();
        QApplication::setActiveWindow(window.get());
        settle();
    }

    // Built after the goods, as the page reads its first list when it is made.
    void openPage(int width = 1366, int height = 768)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The page takes the same hooks as in the shell, so the exec handler is installed here
        // too.
        page = new PosView(*session, *pos, testHooks(), window.get());
        layout->addWidget(page);
        showWindow(width, height);
    }

    // The page where the program shows it: in the shell, under «Касса».
    void openInShell(int width, int height)
    {
        DesktopShell::Hooks hooks;
        hooks.pages.insert(QStringLiteral("pos"), [this](QWidget* parent) -> QWidget* {
            page = new PosView(*session, *pos, testHooks(), parent);
            return page;
        });
        // Selecting the key builds the page through the factory above, which also fills the page
        // pointer.
        auto shell = std::make_unique<DesktopShell>(*session, hooks);
        shell->selectKey(QStringLiteral("pos"));
        window = std::move(shell);
        showWindow(width, height);
    }

    // Runs several passes because handling one event can post others, such as a deleteLater, that
    // a single pass would leave pending.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The cost is set to half the price by integer division, for example 15000 → 7500 and 8990 →
    // 4495. The saved product is returned with its id.
    Product product(const QString& name, qint64 priceKopecks, double stock, const QString& barcode = {},
                    const QString& unit = {})
    {
        ProductFields fields;
        fields.name = name;
        fields.price = Money::fromMinor(priceKopecks);
        fields.cost = Money::fromMinor(priceKopecks / 2);
        fields.stock = stock;
        fields.barcode = barcode;
        fields.unit = unit;
        return repo->saveProduct(fields);
    }

    QLineEdit* search() { return page->searchField(); }
    template <typename T = QWidget> static T* child(QWidget* parent, const char* name)
    {
        return parent->findChild<T*>(QString::fromLatin1(name));
    }
    // Returns empty when the label is missing or hidden, so comparing with an empty string means
    // that no message is showing.
    QString snack() const
    {
        auto* label = window->findChild<QLabel*>(QStringLiteral("snackBarText"));
        return label && label->isVisible() ? label->text() : QString();
    }

    // One key event per character (QTest::keyClicks aborts on Cyrillic), each to whichever widget
    // has the focus at that moment, as a keyboard or a scanner delivers them.
    QWidget* focused() const
    {
        QWidget* inWindow = window ? window->focusWidget() : nullptr;
        return inWindow ? inWindow : QApplication::focusWidget();
    }
    // Focus is read again before each character because the page may move focus while a code is
    // still arriving; the fallback is used only when no widget has focus.
    void typeToFocus(const QString& text, QWidget* fallback)
    {
        for (const QChar ch : text) {
            QWidget* target = focused() ? focused() : fallback;
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    // Unlike typeToFocus, every key goes to the given field whatever holds focus, which suits
    // dialogs filled directly.
    static void typeInto(QWidget* field, const QString& text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // Select-all and Backspace clear the field through key events, so the field's edit handlers
    // see the new text as typed.
    static void replaceText(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        typeInto(field, text);
    }
    // Return is sent to whichever widget has focus after the last character, because the page may
    // have moved focus to the search field mid-code.
    void scan(const QString& code)
    {
        typeToFocus(code, search());
        QWidget* target = focused() ? focused() : search();
        QTest::keyClick(target, Qt::Key_Return);
        settle();
    }
    // Keys stamped `gapMs` apart by their own clock, after a pause, as a hand or a scanner sends them.
    quint64 keyClock = 1000000;
    // The press and its release carry the same timestamp, so the page sees each character at a
    // single moment on keyClock.
    void sendKey(int key, const QString& text)
    {
        QWidget* target = focused() ? focused() : search();
        QKeyEvent pressed(QEvent::KeyPress, key, Qt::NoModifier, text);
        pressed.setTimestamp(keyClock);
        QApplication::sendEvent(target, &pressed);
        QKeyEvent released(QEvent::KeyRelease, key, Qt::NoModifier, text);
        released.setTimestamp(keyClock);
        QApplication::sendEvent(target, &released);
    }
    // The 2000 ms jump before the first key separates this burst from any earlier keys. With gapMs
    // 5, 13 digits arrive within about 65 ms, as from a scanner; with 150 ms they arrive as from a
    // hand.
    void keysAt(const QString& text, int gapMs, bool enter)
    {
        keyClock += 2000;
        for (const QChar ch : text) {
            keyClock += quint64(gapMs);
            sendKey(Qt::Key_unknown, QString(ch));
        }
        if (enter) {
            keyClock += quint64(gapMs);
            sendKey(Qt::Key_Return, QStringLiteral("\r"));
        }
        settle();
    }
    void press(Qt::Key key)
    {
        // Falls back to the page when nothing has focus, so the page's shortcuts still get the
        // key.
        QWidget* target = focused() ? focused() : page;
        QTest::keyClick(target, key);
        settle();
    }

    // One entry per cart line, in cart order.
    QList<double> cartQuantities() const
    {
        QList<double> result;
        for (const CartItem& item : pos->cart())
            result << item.quantity();
        return result;
    }
    // Returns null when the product is not among the visible tiles, whether it was filtered out by
    // the current search or lies beyond the tile limit.
    ProductTile* tileOf(qint64 productId)
    {
        for (ProductTile* tile : page->visibleTiles()) {
            if (tile->product().id() == productId)
                return tile;
        }
        return nullptr;
    }
    QPushButton* payButton() { return page->cartPanel()->payButton(); }

    // Clicking the header's shift button opens a shift without a dialog, as the assertion that
    // follows shows.
    void openShiftFromHeader()
    {
        QTest::mouseClick(child<QPushButton>(page, "shiftButton"), Qt::LeftButton);
        settle();
        ASSERT_TRUE(session->shiftOpen());
    }
};

} // namespace

// Two scans of one code add to the same line: 2 × 15000 kopecks = 30000, shown as 300,00 with a
// no-break space before the currency sign.
TEST_F(PosViewTest, ScanInStockIsAddedAndTheFieldIsReadyForTheNext)
{
    const Product tea =
        product(QStringLiteral("Чай «Краснодарский»"), 15000, 5, QStringLiteral("4601234567890"));
    openPage();
    // Focus must start in the search field so that a scanner can be used as soon as the page
    // opens.
    EXPECT_EQ(focused(), search());
    scan(QStringLiteral("4601234567890"));
    EXPECT_EQ(cartQuantities(), (QList<double>{1}));
    EXPECT_TRUE(search()->text().isEmpty());
    EXPECT_EQ(focused(), search());
    scan(QStringLiteral("4601234567890"));
    EXPECT_EQ(cartQuantities(), (QList<double>{2}));
    EXPECT_EQ(child<QLabel>(page, "cartTotal")->text(), QStringLiteral("300,00\u00A0₽"));
    (void)tea;
}

// The second product's code is a prefix of the first, so a page that acted on part of the code
// would add the wrong product.
TEST_F(PosViewTest, AFastScanLandsWholeInTheSearchFieldWhereverTheFocusIs)
{
    const Product coffee = product(QStringLiteral("Кофе молотый"), 45000, 3, QStringLiteral("4607001122334"));
    product(QStringLiteral("Кофе в зёрнах"), 65000, 3, QStringLiteral("4607001122"));
    openPage();
    // The focus sits on a tile, as after a cashier tabbed to it.
    ProductTile* tile = page->visibleTiles().first();
    tile->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_EQ(focused(), tile);
    // The keys go to the tile that has focus, so the page itself must route the whole burst into
    // the search field.
    scan(QStringLiteral("4607001122334"));
    ASSERT_EQ(pos->cart().size(), 1);
    EXPECT_EQ(pos->cart().first().product().id(), coffee.id()); // not the product of a shorter code
    EXPECT_TRUE(search()->text().isEmpty());
    EXPECT_EQ(focused(), search());

    // F2 brings the focus back to the search field from anywhere on the page.
    tile->setFocus(Qt::TabFocusReason);
    press(Qt::Key_F2);
    EXPECT_EQ(focused(), search());

    // Outside the page but in its window, as the shell's navigation after a click.
    auto* navigation = new QPushButton(QStringLiteral("Касса"), window.get());
    window->layout()->addWidget(navigation);
    navigation->setFocus(Qt::MouseFocusReason);
    settle();
    ASSERT_EQ(focused(), navigation);
    scan(QStringLiteral("4607001122334"));
    // The same code again raises the existing line to 2 instead of adding a line.
    EXPECT_EQ(cartQuantities(), (QList<double>{2}));
    EXPECT_EQ(focused(), search());
}

// After one match is added the field empties and all three tiles show again. Several matches keep
// the typed text and show only those tiles. No match shows a message and an empty list.
TEST_F(PosViewTest, EnterOnTypedTextAddsTheOnlyMatchListsSeveralAndSaysWhenNothingMatches)
{
    const Product sugar = product(QStringLiteral("Сахар-песок 1 кг"), 8900, 10);
    product(QStringLiteral("Молоко 3,2% 1 л"), 8900, 10);
    product(QStringLiteral("Молоко топлёное 0,5 л"), 7500, 10);
    openPage();

    struct Case
    {
        QString typed;
        int cartLines;
        int tiles;
        QString message;
        bool fieldEmpty;
    };
    const QList<Case> cases = {
        {QStringLiteral("сахар"), 1, 3, {}, true},                                // one match: added
        {QStringLiteral("молоко"), 1, 2, {}, false},                              // several: left to choose
        {QStringLiteral("хлеб"), 1, 0, QStringLiteral("Товар не найден"), false}, // none
    };
    for (const Case& c : cases) {
        search()->clear();
        // Clears messages left by the previous case, so each case's snack check sees only its own
        // message.
        dismissMessages(window.get());
        typeToFocus(c.typed, search());
        settle();
        QTest::keyClick(search(), Qt::Key_Return);
        settle();
        EXPECT_EQ(pos->cart().size(), c.cartLines) << c.typed.toStdString();
        EXPECT_EQ(page->visibleTiles().size(), c.tiles) << c.typed.toStdString();
        EXPECT_EQ(snack(), c.message) << c.typed.toStdString();
        EXPECT_EQ(search()->text().isEmpty(), c.fieldEmpty) << c.typed.toStdString();
        EXPECT_EQ(focused(), search()) << c.typed.toStdString();
    }
    // After the last case, which found nothing, the empty-result label stays visible.
    EXPECT_EQ(child<QLabel>(page, "nothingFound")->isVisible(), true);
    EXPECT_EQ(pos->cart().first().product().id(), sugar.id());
}

// The first scan adds one unit. The second scan runs while the next database statement is made to
// fail. The third scan shows that the page recovers.
TEST_F(PosViewTest, AFailedBarcodeLookupIsShownAndNeverTurnsIntoASearch)
{
    const QString code = QStringLiteral("4601234567890");
    product(QStringLiteral("Чай «Краснодарский»"), 15000, 5, code);
    openPage();
    scan(code);
    {
        // Scoped so that only the scan inside this block meets the failing statement.
        test::FailNextStatement fault(db());
        scan(code);
        EXPECT_TRUE(fault.fired());
    }
    // Searched instead, the code would have found the tea and added it a second time.
    EXPECT_EQ(cartQuantities(), (QList<double>{1}));
    // The failure text is shown, and the code stays selected so the next scan replaces it rather
    // than appending to it.
    EXPECT_EQ(snack(), QStringLiteral("interrupted"));
    EXPECT_EQ(search()->selectedText(), code);
    EXPECT_EQ(focused(), search());
    scan(code);
    EXPECT_EQ(cartQuantities(), (QList<double>{2}));
}

// First part: text that found nothing stays selected, and a code typed by hand at 150 ms replaces
// it. Second part: a scanner burst at 5 ms replaces a half-typed word and adds the product, while
// the same keys at hand speed are appended to the word, so nothing matches.
TEST_F(PosViewTest, AScanNeverLandsOnTheEndOfWhatTheFieldHeld)
{
    const QString code = QStringLiteral("4602007778881");
    product(QStringLiteral("Молоко «Домик в деревне» 3,2%"), 8900, 10, code);
    openPage();
    // A text that found nothing stays selected: the next keys replace it, even typed by hand.
    keysAt(QStringLiteral("4607001234562"), 150, true);
    EXPECT_EQ(snack(), QStringLiteral("Товар не найден"));
    EXPECT_EQ(search()->selectedText(), QStringLiteral("4607001234562"));
    keysAt(code, 150, true);
    EXPECT_EQ(cartQuantities(), (QList<double>{1}));
    EXPECT_TRUE(search()->text().isEmpty());

    // A scanner's burst replaces a half-typed search; the same keys typed by hand stay as typed.
    struct Case
    {
        int gapMs;
        double quantity;
        QString left;
    };
    // The first case adds a second unit; in the second case the quantity stays 2 and the field
    // keeps "мол" followed by the code.
    for (const Case& c : {Case{5, 2, {}}, Case{150, 2, QStringLiteral("мол") + code}}) {
        keysAt(QStringLiteral("мол"), 150, false);
        keysAt(code, c.gapMs, true);
        EXPECT_EQ(cartQuantities(), (QList<double>{c.quantity})) << c.gapMs;
        EXPECT_EQ(search()->text(), c.left) << c.gapMs;
    }
}

// A product with zero stock still has a tile, but the tile is disabled and shows its stock; both a
// click and a scan of it leave the cart empty.
TEST_F(PosViewTest, AProductWithoutStockIsShownButCannotBeTappedOrScanned)
{
    const Product kefir = product(QStringLiteral("Кефир 2,5%"), 7900, 0, QStringLiteral("4600000000017"));
    const Product bread = product(QStringLiteral("Хлеб бородинский"), 5500, 4);
    openPage();
    ProductTile* empty = tileOf(kefir.id());
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isEnabled());
    EXPECT_EQ(empty->stockText(), QStringLiteral("0\u00A0шт"));
    QTest::mouseClick(empty, Qt::LeftButton);
    EXPECT_TRUE(pos->cart().isEmpty());

    scan(QStringLiteral("4600000000017"));
    EXPECT_TRUE(pos->cart().isEmpty());
    EXPECT_EQ(snack(), QStringLiteral("В наличии только 0\u00A0шт"));

    // The field is cleared here so the full list returns and the bread tile becomes visible again.
    search()->clear(); // the refused text stays for the cashier to see
    settle();
    ASSERT_NE(tileOf(bread.id()), nullptr);
    QTest::mouseClick(tileOf(bread.id()), Qt::LeftButton);
    settle();
    EXPECT_EQ(cartQuantities(), (QList<double>{1}));
    // After a tile is clicked, focus returns to search, ready for the next scan.
    EXPECT_EQ(focused(), search());
}

// With no open shift the pay button is disabled and relabelled, and F9 only shows a message
// without opening a dialog. F4 opens the shift, and the header changes with it.
TEST_F(PosViewTest, PaymentWaitsForAnOpenShift)
{
    product(QStringLiteral("Хлеб бородинский"), 5500, 4, QStringLiteral("4600000000024"));
    openPage();
    scan(QStringLiteral("4600000000024"));
    EXPECT_EQ(payButton()->text(), QStringLiteral("Смена закрыта"));
    EXPECT_FALSE(payButton()->isEnabled());
    EXPECT_EQ(child<QLabel>(page, "pageSubtitle")->text(),
              QStringLiteral("Откройте смену перед первой продажей"));
    press(Qt::Key_F9);
    EXPECT_EQ(snack(), QStringLiteral("Сначала откройте смену"));
    EXPECT_TRUE(opened.isEmpty());

    press(Qt::Key_F4);
    EXPECT_TRUE(session->shiftOpen());
    EXPECT_EQ(payButton()->text(), QStringLiteral("К оплате"));
    EXPECT_TRUE(payButton()->isEnabled());
    EXPECT_EQ(child<QLabel>(page, "pageSubtitle")->text(), QStringLiteral("Смена открыта · Администратор"));
    EXPECT_EQ(payButton()->toolTip(), QStringLiteral("Оплата (F9)"));
    EXPECT_EQ(child<QPushButton>(page, "shiftButton")->text(), QStringLiteral("Закрыть смену"));
}

// The same cheese is scanned before each case, so every checkout starts from 150,00 due.
TEST_F(PosViewTest, CashCardMixedAndDiscountedSalesFromTheCheckoutDialog)
{
    // A cart of 150,00 ₽ each time.
    const Product cheese =
        product(QStringLiteral("Сыр «Российский» 200 г"), 15000, 50, QStringLiteral("4600000000031"));
    openPage();
    openShiftFromHeader();

    struct Case
    {
        const char* name;
        std::function<void(CheckoutDialog&)> fill;
        qint64 total;
        qint64 change;
        QString method;
        qint64 drawerGain;
    };
    const auto field = [](QDialog& d, const char* name) {
        return d.findChild<QLineEdit*>(QString::fromLatin1(name));
    };
    const auto label = [](QDialog& d, const char* name) {
        return d.findChild<QLabel*>(QString::fromLatin1(name));
    };
    // Change and drawer figures in kopecks. Cash 200 − 150 = 50 change, and the drawer gains 150.
    // Card adds nothing to the drawer. Mixed 100 card + 100 cash pays 200 for 150, so 50 is change
    // and the drawer gains 100 − 50 = 50. A discount of 10 makes 140 due and 140 in the drawer.
    const QList<Case> cases = {
        {"cash with change",
         [&](CheckoutDialog& d) {
             EXPECT_EQ(label(d, "checkoutDue")->text(), QStringLiteral("150,00\u00A0₽"));
             EXPECT_EQ(field(d, "checkoutCash")->text(), QStringLiteral("150,00"));
             EXPECT_EQ(d.focusWidget(), field(d, "checkoutCash"));
             replaceText(field(d, "checkoutCash"), QStringLiteral("200"));
             EXPECT_EQ(label(d, "checkoutChange")->text(), QStringLiteral("50,00\u00A0₽"));
             QTest::keyClick(field(d, "checkoutCash"), Qt::Key_Return); // payment covered: Enter completes
         },
         15000, 5000, QStringLiteral("cash"), 15000},
        {"card",
         [&](CheckoutDialog& d) {
             QTest::mouseClick(d.findChild<QToolButton*>(QStringLiteral("payCard")), Qt::LeftButton);
             EXPECT_FALSE(field(d, "checkoutCash")->isVisible());
             EXPECT_FALSE(label(d, "checkoutChange")->isVisible());
             QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("checkoutConfirm")), Qt::LeftButton);
         },
         15000, 0, QStringLiteral("card"), 0},
        {"mixed",
         [&](CheckoutDialog& d) {
             QTest::mouseClick(d.findChild<QToolButton*>(QStringLiteral("payMixed")), Qt::LeftButton);
             EXPECT_EQ(field(d, "checkoutCard")->text(), QStringLiteral("150,00"));
             EXPECT_EQ(field(d, "checkoutCash")->text(), QStringLiteral("0"));
             EXPECT_EQ(label(d, "checkoutCashHint")->text(),
                       QStringLiteral("Наличными нужно 0,00\u00A0₽"));
             replaceText(field(d, "checkoutCard"), QStringLiteral("100"));
             EXPECT_EQ(label(d, "checkoutCashHint")->text(),
                       QStringLiteral("Наличными нужно 50,00\u00A0₽"));
             // Not covered yet: Enter does nothing.
             QTest::keyClick(field(d, "checkoutCard"), Qt::Key_Return);
             EXPECT_FALSE(d.sale().has_value());
             replaceText(field(d, "checkoutCash"), QStringLiteral("100"));
             QTest::keyClick(field(d, "checkoutCash"), Qt::Key_Return);
         },
         15000, 5000, QStringLiteral("mixed"), 5000},
        {"mixed, then all in cash",
         [&](CheckoutDialog& d) {
             QTest::mouseClick(d.findChild<QToolButton*>(QStringLiteral("payMixed")), Qt::LeftButton);
             QTest::mouseClick(d.findChild<QToolButton*>(QStringLiteral("payCash")), Qt::LeftButton);
             EXPECT_EQ(field(d, "checkoutCash")->text(), QStringLiteral("150,00"));
             QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("checkoutConfirm")), Qt::LeftButton);
         },
         15000, 0, QStringLiteral("cash"), 15000},
        {"receipt discount",
         [&](CheckoutDialog& d) {
             EXPECT_FALSE(field(d, "checkoutReason")->isVisible());
             typeInto(field(d, "checkoutDiscount"), QStringLiteral("10"));
             EXPECT_EQ(label(d, "checkoutDue")->text(), QStringLiteral("140,00\u00A0₽"));
             EXPECT_EQ(label(d, "checkoutUndiscounted")->text(),
                       QStringLiteral("без скидки 150,00\u00A0₽"));
             EXPECT_EQ(field(d, "checkoutCash")->text(), QStringLiteral("140,00"));
             EXPECT_TRUE(field(d, "checkoutReason")->isVisible());
             typeInto(field(d, "checkoutReason"), QStringLiteral("Постоянный покупатель"));
             QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("checkoutConfirm")), Qt::LeftButton);
         },
         14000, 0, QStringLiteral("cash"), 14000},
    };
    for (const Case& c : cases) {
        scan(QStringLiteral("4600000000031"));
        ASSERT_EQ(pos->cart().size(), 1) << c.name;
        const Money drawerBefore = repo->cashOnHand();
        QString receiptTitle;
        QString receiptDiscount;
        // Two answers are queued for each sale: one fills the checkout dialog through the case,
        // and the other reads the receipt dialog and closes it.
        answers << [&](QDialog& d) { c.fill(static_cast<CheckoutDialog&>(d)); } << [&](QDialog& d) {
            receiptTitle = d.findChild<QLabel*>(QStringLiteral("receiptTitle"))->text();
            if (auto* discount = d.findChild<QLabel*>(QStringLiteral("receiptDiscount")))
                receiptDiscount = discount->text();
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("receiptDone")), Qt::LeftButton);
        };
        press(Qt::Key_F9);
        ASSERT_TRUE(pos->cart().isEmpty()) << c.name << " " << snack().toStdString();
        // The newest sale is taken as the row with the highest id.
        const qint64 saleId = db().scalar(QStringLiteral("SELECT MAX(id) FROM sales")).toLongLong();
        const Sale sale = repo->saleDetails(saleId).sale;
        EXPECT_EQ(receiptTitle, QStringLiteral("Продажа №%1 завершена").arg(sale.id())) << c.name;
        // Only a discounted sale should show a discount line on the receipt.
        const QString discountShown =
            sale.discountMoney() > Money() ? QStringLiteral("-10,00\u00A0₽") : QString();
        EXPECT_EQ(receiptDiscount, discountShown) << c.name;
        EXPECT_EQ(sale.totalMoney(), Money::fromMinor(c.total)) << c.name;
        EXPECT_EQ(sale.changeDueMoney(), Money::fromMinor(c.change)) << c.name;
        EXPECT_EQ(sale.paymentMethod(), c.method) << c.name;
        // Compares the drawer change made by this sale alone, since the drawer total carries over
        // from earlier cases.
        EXPECT_EQ(repo->cashOnHand() - drawerBefore, Money::fromMinor(c.drawerGain)) << c.name;
        EXPECT_EQ(focused(), search()) << c.name;
    }
    // Exactly one discount audit entry across all five sales; 50 in stock minus 5 sold leaves 45.
    EXPECT_EQ(auditCount(QStringLiteral("sale.discount")), 1);
    EXPECT_EQ(tileOf(cheese.id())->stockText(), QStringLiteral("45\u00A0шт"));
}

// The cashier has only the "sell" right: the cash button is hidden, the checkout has no discount
// field, and F6 opens nothing. Paying 100,00 against 210,00 fails, and both the dialog and the
// cart keep what they held.
TEST_F(PosViewTest, AFailedSaleKeepsTheDialogAndTheCartAndACashierWithoutDiscountSeesNoDiscount)
{
    product(QStringLiteral("Масло сливочное 82%"), 21000, 5, QStringLiteral("4600000000048"));
    addEmployee(QStringLiteral("Анна Кузнецова"), QStringLiteral("cashier"), QStringLiteral("sell"),
                QStringLiteral("5555"));
    session->logout();
    session->login(QStringLiteral("5555"));
    openPage();
    EXPECT_FALSE(child<QPushButton>(page, "cashButton")->isVisible()); // no "cash" right
    openShiftFromHeader();
    scan(QStringLiteral("4600000000048"));
    bool sawDiscount = true;
    bool stayedOpen = false;
    answers << [&](QDialog& d) {
        sawDiscount = d.findChild<QLineEdit*>(QStringLiteral("checkoutDiscount")) != nullptr;
        auto* cash = d.findChild<QLineEdit*>(QStringLiteral("checkoutCash"));
        replaceText(cash, QStringLiteral("100"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("checkoutConfirm")), Qt::LeftButton);
        stayedOpen = d.isVisible() && cash->text() == QStringLiteral("100");
        d.reject();
    };
    press(Qt::Key_F9);
    EXPECT_FALSE(sawDiscount);
    EXPECT_TRUE(stayedOpen);
    // Checks only the first 21 characters, the message's fixed opening, since the amount that
    // follows varies.
    EXPECT_EQ(snack().left(21), QStringLiteral("Недостаточно оплаты: "));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("checkoutDialog")})); // no receipt for no sale
    EXPECT_EQ(cartQuantities(), (QList<double>{1}));
    press(Qt::Key_F6); // not his
    EXPECT_EQ(opened.size(), 1);
}

// 2 × 11990 = 23980 kopecks, and paying 250,00 leaves 1020, shown as 10,20. Ctrl+P pressed twice
// in the receipt dialog still produces one job. The settings used here ask for the print dialog,
// so the job is not direct.
TEST_F(PosViewTest, TheReceiptDialogPrintsThroughTheReceiptService)
{
    product(QStringLiteral("Гречка ядрица 900 г"), 11990, 20, QStringLiteral("4600000000055"));
    openPage();
    openShiftFromHeader();
    scan(QStringLiteral("4600000000055"));
    scan(QStringLiteral("4600000000055"));
    answers << [](QDialog& d) {
        auto* cash = d.findChild<QLineEdit*>(QStringLiteral("checkoutCash"));
        replaceText(cash, QStringLiteral("250"));
        QTest::keyClick(cash, Qt::Key_Return);
    };
    QString change;
    QString told;
    answers << [&](QDialog& d) {
        change = d.findChild<QLabel*>(QStringLiteral("receiptChange"))->text();
        auto* print = d.findChild<KeyButton*>(QStringLiteral("receiptPrint"));
        // The key shown on the print button must match the platform's print key sequence and the
        // dialog's own shortcut.
        EXPECT_EQ(print->key(), QKeySequence(QKeySequence::Print).toString(QKeySequence::NativeText));
        auto* shortcut = d.findChild<QShortcut*>();
        EXPECT_EQ(shortcut->key().toString(QKeySequence::NativeText), print->key());
        // A cashier who sees nothing happen presses again: one receipt all the same.
        QApplication::setActiveWindow(&d);
        QTest::keyClick(&d, Qt::Key_P, Qt::ControlModifier);
        told = snack();
        QTest::keyClick(&d, Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(d.isVisible()); // printing leaves it open
        d.accept();
    };
    press(Qt::Key_F9);
    EXPECT_EQ(change, QStringLiteral("10,20\u00A0₽"));
    EXPECT_EQ(told, QStringLiteral("Отправлено на принтер"));
    ASSERT_EQ(platform->jobs.size(), 1);
    EXPECT_FALSE(platform->jobs.first().direct); // the settings ask for the print dialog
    // The printed PDF is read back to check that the product's name appears on the receipt.
    const QString text = test::readPdf(platform->jobs.first().pdf).allText();
    EXPECT_TRUE(text.contains(QStringLiteral("Гречка"))) << text.toStdString();
}

TEST_F(PosViewTest, CashInAndOutWithTheirChecks)
{
    openPage();
    openShiftFromHeader();
    // Builds an answer that picks deposit when asked, types the amount and a note, and presses
    // Return. It records whether the dialog stayed open unaccepted, then rejects the dialog if it
    // is still open so that exec returns.
    const auto cashAnswer = [](bool deposit, const QString& amount, bool* stayed) {
        return [=](QDialog& d) {
            if (deposit)
                QTest::mouseClick(d.findChild<QToolButton*>(QStringLiteral("cashDeposit")), Qt::LeftButton);
            auto* field = d.findChild<QLineEdit*>(QStringLiteral("cashAmount"));
            typeInto(field, amount);
            typeInto(d.findChild<QLineEdit*>(QStringLiteral("cashNote")), QStringLiteral("Размен"));
            QTest::keyClick(field, Qt::Key_Return);
            if (stayed)
                *stayed = d.isVisible() && d.result() != QDialog::Accepted;
            if (d.isVisible())
                d.reject();
        };
    };
    struct Case
    {
        bool deposit;
        QString amount;
        QString message;
        bool stays;
        qint64 onHand;
    };
    // The cases run in order on one drawer: a deposit of 3000,00 brings it to 300000 kopecks, and
    // taking out 500,00 leaves 250000. Taking 9000,00 out is refused because only 2500,00 is
    // there, and an empty amount is refused; both leave the dialog open.
    const QList<Case> cases = {
        {true, QStringLiteral("3000"), QStringLiteral("Внесение записано"), false, 300000},
        {false, QStringLiteral("500"), QStringLiteral("Инкассация записана"), false, 250000},
        {false, QStringLiteral("9000"), QStringLiteral("В кассе только 2\u00A0500,00\u00A0₽"),
         true, 250000},
        {true, QString(), QStringLiteral("Введите сумму"), true, 250000},
    };
    for (const Case& c : cases) {
        bool stayed = false;
        answers << cashAnswer(c.deposit, c.amount, &stayed);
        press(Qt::Key_F6);
        EXPECT_EQ(snack(), c.message) << c.amount.toStdString();
        EXPECT_EQ(stayed, c.stays) << c.amount.toStdString();
        EXPECT_EQ(repo->cashOnHand(), Money::fromMinor(c.onHand)) << c.amount.toStdString();
    }
    // Esc leaves without recording anything.
    int escaped = -1;
    answers << [&escaped](QDialog& d) {
        auto* field = d.findChild<QLineEdit*>(QStringLiteral("cashAmount"));
        typeInto(field, QStringLiteral("100"));
        QTest::keyClick(field, Qt::Key_Escape);
        escaped = d.result();
    };
    press(Qt::Key_F6);
    EXPECT_EQ(escaped, int(QDialog::Rejected));
    EXPECT_EQ(repo->cashOnHand(), Money::fromMinor(250000));
    // Four cases plus the Esc attempt each opened the cash dialog once.
    EXPECT_EQ(opened.count(QStringLiteral("cashDialog")), cases.size() + 1);
    EXPECT_EQ(child<QPushButton>(page, "cashButton")->toolTip(), QStringLiteral("Наличные в кассе (F6)"));
}

// A deposit of 6323,00 is made before anyone logs in. A cashier with the cash right sees no drawer
// figure in the cash dialog and has no way to reveal the expected amount when closing. The
// administrator sees the figure and may reveal it. Both start the close-shift count blind.
TEST_F(PosViewTest, TheTillKeepsTheDrawerTotalFromTheCashierWhoWillCountIt)
{
    pos->moveCash(Money::fromMinor(632300), {}, CashMovementType::deposit);
    addEmployee(QStringLiteral("Мария Иванова"), QStringLiteral("cashier"), QStringLiteral("sell,cash"),
                QStringLiteral("4321"));
    struct Case
    {
        const char* pin;
        QString onHand; // empty: no figure at all
        bool mayReveal;
    };
    // The cashier's shift stays open while the administrator opens his own.
    for (const Case& c :
         {Case{"4321", {}, false}, Case{"2793", QStringLiteral("6\u00A0323,00\u00A0₽"), true}}) {
        session->logout();
        session->login(QString::fromLatin1(c.pin));
        openPage();
        openShiftFromHeader();
        // A sentinel text tells "no dialog opened" apart from a dialog whose figure is hidden,
        // which yields an empty string.
        QString onHand = QStringLiteral("no dialog");
        bool mayReveal = false;
        bool blind = false;
        answers << [&onHand](QDialog& d) {
            auto* figure = d.findChild<QLabel*>(QStringLiteral("cashOnHand"));
            onHand = figure && figure->isVisible() ? figure->text() : QString();
            d.reject();
        } << [&](QDialog& d) {
            mayReveal = d.findChild<QPushButton*>(QStringLiteral("shiftReveal")) != nullptr;
            blind = !d.findChild<QWidget*>(QStringLiteral("shiftExpected"))->isVisible();
            d.reject();
        };
        press(Qt::Key_F6);
        // The shift was opened above, so F4 now opens the close-shift dialog.
        press(Qt::Key_F4);
        EXPECT_EQ(onHand, c.onHand) << c.pin;
        EXPECT_EQ(mayReveal, c.mayReveal) << c.pin;
        EXPECT_TRUE(blind) << c.pin;
    }
}

// At both widths, every till shortcut on the page must be shown somewhere a cashier can see it.
// That may be the search field's hint, the customer field's hint, a cart quantity's tooltip, or a
// visible key button that is not squeezed below its size hint.
TEST_F(PosViewTest, EveryTillKeyIsShownOnWhatItPresses)
{
    const Product bread = product(QStringLiteral("Хлеб"), 4500, 5);
    openPage();
    // A cart line is needed so that the quantity buttons, which carry the quantity key, exist.
    pos->add(bread);
    settle();
    for (const int width : {1366, 800}) {
        window->resize(width, 768);
        settle();
        const QList<QShortcut*> shortcuts = page->findChildren<QShortcut*>();
        QStringList keys;
        for (QShortcut* shortcut : shortcuts)
            keys << shortcut->key().toString(QKeySequence::NativeText);
        for (const char* key : {"F2", "F4", "F6", "F8", "F9"})
            EXPECT_TRUE(keys.contains(QString::fromLatin1(key))) << key << " " << width;
        for (QShortcut* shortcut : shortcuts) {
            const QString key = shortcut->key().toString(QKeySequence::NativeText);
            bool shown = static_cast<ScanField*>(search())->keyHint() == key;
            // The customer key is told in the customer field, there while the shop keeps customers.
            shown = shown || static_cast<ScanField*>(page->customerPanel()->field())->keyHint() == key;
            // The quantity key is told on the quantity it types into.
            for (QToolButton* count : page->findChildren<QToolButton*>(QStringLiteral("cartQuantity")))
                shown = shown || count->toolTip().contains(QStringLiteral("(%1)").arg(key));
            for (KeyButton* button : page->findChildren<KeyButton*>()) {
                if (button->key() != key || !button->isVisible())
                    continue;
                shown = true;
                // Squeezed below its size, the key would run into the label.
                EXPECT_GE(button->width(), button->sizeHint().width()) << key.toStdString() << " " << width;
            }
            EXPECT_TRUE(shown) << key.toStdString() << " " << width;
        }
    }
}

// A 65,00 cash sale leaves 6500 kopecks in the drawer. Counting 15,00 gives a difference of 15 −
// 65 = −50,00. The first close, made without a comment, fails and reveals the figures; the second
// close carries a comment and books the shortage as a −5000 cash movement.
TEST_F(PosViewTest, TheShiftIsClosedWithABlindCountAndAShortageIsExplainedAndBooked)
{
    product(QStringLiteral("Печенье «Юбилейное»"), 6500, 10, QStringLiteral("4600000000062"));
    openPage();
    openShiftFromHeader();
    scan(QStringLiteral("4600000000062"));
    // The checkout is confirmed with its prefilled cash amount, so the drawer gains exactly the
    // sale.
    answers << [](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("checkoutConfirm"))->click(); }
            << [](QDialog& d) { d.accept(); };
    press(Qt::Key_F9);
    ASSERT_EQ(repo->cashOnHand(), Money::fromMinor(6500));

    bool blind = false;
    bool revealedOnFailure = false;
    QString differenceText;
    QString differenceCaption;
    answers << [&](QDialog& dialog) {
        auto& d = static_cast<CloseShiftDialog&>(dialog);
        const auto visible = [&d](const char* name) {
            auto* w = d.findChild<QWidget*>(QString::fromLatin1(name));
            return w && w->isVisible();
        };
        auto* counted = d.findChild<QLineEdit*>(QStringLiteral("shiftCounted"));
        // Only the count, the comment and the note until the cashier asks.
        blind = !visible("shiftFigures") && !visible("shiftExpected") && visible("shiftCounted") &&
                visible("shiftComment") && visible("shiftReveal") && d.focusWidget() == counted;
        typeInto(counted, QStringLiteral("15"));
        d.findChild<QPushButton*>(QStringLiteral("shiftClose"))->click();
        revealedOnFailure =
            d.isVisible() && visible("shiftFigures") && visible("shiftExpected") && !visible("shiftReveal");
        differenceCaption = d.findChild<QLabel*>(QStringLiteral("shiftDifferenceCaption"))->text();
        differenceText = d.findChild<QLabel*>(QStringLiteral("shiftDifference"))->text();
        typeInto(d.findChild<QLineEdit*>(QStringLiteral("shiftComment")),
                 QStringLiteral("Сдача выдана с ошибкой"));
        d.findChild<QPushButton*>(QStringLiteral("shiftClose"))->click();
    };
    press(Qt::Key_F4);
    EXPECT_TRUE(blind);
    EXPECT_TRUE(revealedOnFailure);
    EXPECT_EQ(differenceCaption, QStringLiteral("Недостача"));
    EXPECT_EQ(differenceText, QStringLiteral("-50,00\u00A0₽"));
    EXPECT_EQ(snack(), QStringLiteral("Смена закрыта, расхождение -50,00\u00A0₽"));
    EXPECT_FALSE(session->shiftOpen());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT amount_minor FROM cash_movements WHERE type = 'shortage'"))
                  .toLongLong(),
              -5000);
    // Once the shift is closed, the header button offers to open one.
    EXPECT_EQ(child<QPushButton>(page, "shiftButton")->text(), QStringLiteral("Открыть смену"));

    // A right count needs no comment.
    press(Qt::Key_F4);
    // F4 above opened a new shift without a dialog; this answer is for the next F4, which closes
    // it. The drawer now holds 15,00, so a count of 15 matches.
    answers << [](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("shiftReveal"))->click();
        EXPECT_TRUE(d.findChild<QWidget*>(QStringLiteral("shiftFigures"))->isVisible());
        typeInto(d.findChild<QLineEdit*>(QStringLiteral("shiftCounted")), QStringLiteral("15"));
        d.findChild<QPushButton*>(QStringLiteral("shiftClose"))->click();
    };
    press(Qt::Key_F4);
    EXPECT_EQ(snack(), QStringLiteral("Смена закрыта, расхождений нет"));
}

// Ten thousand products are written in one transaction. The page is built without showing its
// window, with the default search delay and a handler that completes every checkout and accepts
// every other dialog. The number of statements for a two-line sale must be the same with ten
// thousand products as with twenty.
TEST_F(PosViewTest, TypingIsSearchedOnlyAfterThePauseAndASaleRereadsOnlyItsProducts)
{
    // A large catalogue, written straight into the table.
    db().run(QStringLiteral("BEGIN"));
    db().run(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
        "INSERT INTO products (name, barcode, unit, price_minor, cost_minor, stock, created_at) "
        "SELECT 'Товар ' || i, 'B' || i, 'шт', 10000 + i, 5000, 100, '2024-05-01 09:00:00' FROM n"));
    db().run(QStringLiteral("COMMIT"));
    session->openShift();
    window = std::make_unique<QWidget>();
    PosView::Hooks hooks;
    hooks.receipts = receipts.get();
    int dialogs = 0;
    Dialogs::setExecHandler([&dialogs](QDialog& d) {
        ++dialogs;
        if (auto* checkout = qobject_cast<CheckoutDialog*>(&d))
            checkout->complete();
        else
            d.accept();
        return d.result();
    });
    page = new PosView(*session, *pos, hooks, window.get());
    // The expected "ещё 9800" means 10000 − 9800 = 200 tiles are shown, which must equal
    // tileLimit.
    EXPECT_EQ(page->visibleTiles().size(), PosView::tileLimit);
    EXPECT_EQ(child<QLabel>(page, "moreProducts")->text(), QStringLiteral("ещё 9800 — уточните поиск"));

    // Keys alone run no query; the pause does (the timer is not waited for here).
    const qint64 beforeTyping = db().statementsPrepared();
    typeInto(search(), QStringLiteral("Товар 77"));
    EXPECT_EQ(db().statementsPrepared(), beforeTyping);
    search()->clear();
    EXPECT_EQ(db().statementsPrepared(), beforeTyping); // the full list is kept, not read again

    // Each name is an exact barcode, so Return adds that one product. The count covers only pay(),
    // which runs the sale and its receipt dialog.
    const auto sellTwo = [&](const QString& first, const QString& second) {
        search()->setText(first);
        QTest::keyClick(search(), Qt::Key_Return);
        search()->setText(second);
        QTest::keyClick(search(), Qt::Key_Return);
        EXPECT_EQ(pos->cart().size(), 2);
        const qint64 before = db().statementsPrepared();
        page->pay();
        EXPECT_TRUE(pos->cart().isEmpty());
        return db().statementsPrepared() - before;
    };
    const qint64 atTenThousand = sellTwo(QStringLiteral("B1"), QStringLiteral("B2"));
    // Keeps the first twenty products and any product already sold, so the second sale runs on a
    // small catalogue.
    db().run(QStringLiteral(
        "DELETE FROM products WHERE id > 20 AND id NOT IN (SELECT product_id FROM sale_items)"));
    const qint64 atTwenty = sellTwo(QStringLiteral("B3"), QStringLiteral("B4"));
    EXPECT_EQ(atTenThousand, atTwenty);
    EXPECT_LT(atTenThousand, 80);
    RecordProperty("statements_per_sale", int(atTenThousand));
    std::printf("Statements for a two-line sale with its receipt: %lld\n",
                static_cast<long long>(atTenThousand));
    // Two sales, each with a checkout dialog and a receipt dialog.
    EXPECT_EQ(dialogs, 4);
    // The sold tiles show their new stock from the reread.
    EXPECT_EQ(page->visibleTiles().first()->stockText().isEmpty(), false);
}

// Builds the whole application from a copy of the template database. After login, the shell's
// "pos" key must lead to a PosView.
TEST(PosCompositionTest, TheTillIsTheCashDestinationsPage)
{
    test::TempDir dir;
    DatabaseOptions options;
    options.homeFolder = dir.path(QStringLiteral("home"));
    options.initialAdminPin = QStringLiteral("2793");
    test::copyTemplateDatabase(dir.path(QStringLiteral("data")));
    const auto composition = Composition::build(dir.path(QStringLiteral("data")), options);
    ASSERT_NE(composition->app(), nullptr);
    ASSERT_NE(composition->pos(), nullptr);
    ASSERT_NE(composition->inventory(), nullptr);
    composition->session()->login(QStringLiteral("2793"));
    DesktopShell* shell = composition->app()->shell();
    ASSERT_NE(shell, nullptr);
    shell->selectKey(QStringLiteral("pos"));
    EXPECT_NE(qobject_cast<PosView*>(shell->currentPage()), nullptr);
}

// At 1366 px the page keeps two panes with the wide cart; at 1000 px it keeps two panes with the
// narrow cart. At 800 px the panes stack, and the cart then spans wider than the wide width.
TEST_F(PosViewTest, TwoPanesFromWideWindowsAndOneAboveTheOtherOnNarrowOnes)
{
    openPage(1366);
    EXPECT_TRUE(page->twoPanes());
    EXPECT_EQ(page->cartPanel()->width(), PosView::wideCart);
    window->resize(1000, 768);
    settle();
    EXPECT_TRUE(page->twoPanes());
    EXPECT_EQ(page->cartPanel()->width(), PosView::narrowCart);
    window->resize(800, 768);
    settle();
    EXPECT_FALSE(page->twoPanes());
    EXPECT_GT(page->cartPanel()->width(), PosView::wideCart);
}

// Writes PNG files of the till at two widths and of its checkout, receipt, close-shift and cash
// dialogs. The cart is filled directly through the sale model rather than by keys.
TEST_F(PosViewTest, ScreenshotsOfTheTillAndItsDialogs)
{
    // Written into the build folder beside the shell's, for people to look at the till without running it.
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    const auto path = [&folder](const QString& name) {
        return QDir(folder).filePath(name + QStringLiteral(".png"));
    };

    struct Good
    {
        const char* name;
        qint64 price;
        double stock;
        const char* unit;
    };
    const QList<Good> goods = {
        {"Молоко «Простоквашино» 3,2% 930 мл", 8990, 24, "шт"},
        {"Хлеб «Бородинский» нарезка 400 г", 5490, 12, "шт"},
        {"Сыр «Российский» весовой", 79900, 3.45, "кг"},
        {"Яйцо куриное С1, 10 шт", 11990, 30, "уп"},
        {"Масло сливочное 82,5% 180 г", 21990, 0, "шт"},
        {"Гречка ядрица 900 г", 11990, 18, "шт"},
        {"Сахар-песок 1 кг", 8990, 40, "шт"},
        {"Чай чёрный «Майский» 100 пакетиков", 26990, 9, "шт"},
        {"Кофе молотый «Жокей» 250 г", 38990, 5, "шт"},
        {"Печенье «Юбилейное» 112 г", 6490, 27, "шт"},
        {"Колбаса «Докторская» вар. 500 г", 34990, 6, "шт"},
        {"Яблоки «Гала» весовые", 15990, 21.3, "кг"},
        {"Вода минеральная «Ессентуки № 4» 0,5 л", 7990, 48, "шт"},
        {"Сметана 20% 300 г", 9490, 0, "шт"},
        {"Макароны «Макфа» спагетти 450 г", 8990, 33, "шт"},
        {"Подсолнечное масло рафинир. 1 л", 14990, 15, "шт"},
    };
    QList<Product> made;
    for (const Good& good : goods)
        made << product(QString::fromUtf8(good.name), good.price, good.stock, {},
                        QString::fromUtf8(good.unit));
    // Scale template "23" carries a price, and the ham's scale code 41 lets the label scanned
    // below resolve to it.
    repo->saveScaleBarcodeSettings({.templates = {{QStringLiteral("22"), 5, ScaleContent::weightGrams},
                                                  {QStringLiteral("23"), 5, ScaleContent::priceKopecks}}});
    ProductFields ham{.name = QStringLiteral("Ветчина «Из печи» весовая"),
                      .unit = QStringLiteral("кг"),
                      .price = Money::fromMinor(89900),
                      .stock = 4,
                      .scaleCode = QStringLiteral("41")};
    repo->saveProduct(ham);
    addEmployee(QStringLiteral("Мария Иванова"), QStringLiteral("cashier"),
                QStringLiteral("sell,cash,give_discount,returns"), QStringLiteral("4321"));
    session->logout();
    session->login(QStringLiteral("4321"));
    openInShell(1366, 768);
    ASSERT_NE(page, nullptr);
    openShiftFromHeader();
    // Adds milk, bread, cheese, buckwheat, apples, and coffee twice, so coffee gets one line with
    // quantity 2.
    for (int i : {0, 1, 2, 5, 9, 9, 11})
        pos->add(made[i]);
    // A weighed line to the gram, and one a scale's price label fixed at 150,00.
    pos->setQuantity(made[2].id(), 0.456);
    pos->setQuantity(made[11].id(), 1.2);
    pos->addScanned(QStringLiteral("2300041150008"));
    // Leaves a pending quantity of 3 showing for the screenshot; it is cleared before paying so
    // that it does not apply to anything.
    pos->takeQuantityPrefix(QStringLiteral("3*"));
    settle();
    EXPECT_TRUE(window->grab().save(path(QStringLiteral("pos-1366"))));
    window->resize(800, 768);
    settle();
    EXPECT_TRUE(window->grab().save(path(QStringLiteral("pos-800"))));
    window->resize(1366, 768);
    settle();

    // Fills a 50,00 discount with its reason and 2000,00 in cash before capturing the checkout.
    answers << [&](QDialog& d) {
        typeInto(d.findChild<QLineEdit*>(QStringLiteral("checkoutDiscount")), QStringLiteral("50"));
        typeInto(d.findChild<QLineEdit*>(QStringLiteral("checkoutReason")),
                 QStringLiteral("Постоянный покупатель"));
        replaceText(d.findChild<QLineEdit*>(QStringLiteral("checkoutCash")), QStringLiteral("2000"));
        settle();
        EXPECT_TRUE(d.grab().save(path(QStringLiteral("pos-checkout"))));
        d.findChild<QPushButton*>(QStringLiteral("checkoutConfirm"))->click();
    };
    answers << [&](QDialog& d) {
        settle();
        EXPECT_TRUE(d.grab().save(path(QStringLiteral("pos-receipt"))));
        d.accept();
    };
    pos->clearPendingQuantity();
    page->pay();
    ASSERT_TRUE(pos->cart().isEmpty()) << snack().toStdString();

    // Captures the close-shift dialog blind, then again after a count of 1500 has been entered and
    // the close attempted, and then rejects it.
    answers << [&](QDialog& d) {
        settle();
        EXPECT_TRUE(d.grab().save(path(QStringLiteral("pos-close-shift"))));
        typeInto(d.findChild<QLineEdit*>(QStringLiteral("shiftCounted")), QStringLiteral("1500"));
        // A cashier sees what was expected once her count is in.
        d.findChild<QPushButton*>(QStringLiteral("shiftClose"))->click();
        settle();
        EXPECT_TRUE(d.grab().save(path(QStringLiteral("pos-close-shift-revealed"))));
        d.reject();
    };
    page->openCloseShiftDialog();
    answers << [&](QDialog& d) {
        typeInto(d.findChild<QLineEdit*>(QStringLiteral("cashAmount")), QStringLiteral("1000"));
        settle();
        EXPECT_TRUE(d.grab().save(path(QStringLiteral("pos-cash"))));
        d.reject();
    };
    page->openCashDialog();
}

// "3*" is taken off the field as a pending quantity, shown in a label, and applied to the next
// scanned product. A weighed product found by search takes 0,456: 0.456 × 34990 = 15955.44, and
// the total is 15955 kopecks.
TEST_F(PosViewTest, AStarredQuantityWaitsForTheNextScanOrChoiceAndEscDropsIt)
{
    const Product milk = product(QStringLiteral("Молоко"), 8990, 24, QStringLiteral("4600000000017"));
    const Product cheese =
        product(QStringLiteral("Сыр «Российский» весовой"), 34990, 5, {}, QStringLiteral("кг"));
    openPage();
    auto* pending = child<QLabel>(page, "posPendingQuantity");
    ASSERT_NE(pending, nullptr);

    keysAt(QStringLiteral("3*"), 150, false);
    EXPECT_TRUE(search()->text().isEmpty());
    EXPECT_TRUE(pending->isVisible());
    EXPECT_TRUE(pending->text().contains(QStringLiteral(": 3 "))) << pending->text().toStdString();
    keysAt(QStringLiteral("4600000000017"), 5, true);
    EXPECT_EQ(cartQuantities(), (QList<double>{3}));
    EXPECT_FALSE(pending->isVisible());

    // A weighed product chosen by a search takes the grams.
    keysAt(QStringLiteral("0,456*"), 150, false);
    keysAt(QStringLiteral("сыр"), 150, true);
    EXPECT_EQ(cartQuantities(), (QList<double>{3, 0.456}));
    EXPECT_EQ(pos->cart().last().totalMoney(), Money::fromMinor(15955));

    // Esc drops a quantity not wanted after all; a fraction of milk is refused with a sentence.
    keysAt(QStringLiteral("5*"), 150, false);
    press(Qt::Key_Escape);
    EXPECT_FALSE(pos->pendingQuantity());
    keysAt(QStringLiteral("0,5*"), 150, false);
    keysAt(QStringLiteral("4600000000017"), 5, true);
    EXPECT_EQ(snack(), QStringLiteral("«Молоко» продаётся только целым количеством"));
    EXPECT_EQ(cartQuantities(), (QList<double>{3, 0.456}));
    (void)milk;
    (void)cheese;
}

// The quantity key opens an editor on the line added last, and Enter returns focus to search. A
// click on a line's quantity opens the editor on that line. A fractional quantity of bread is
// refused, and a whole one is accepted.
TEST_F(PosViewTest, TheQuantityKeyTypesTheSelectedLinesQuantity)
{
    const Product bread = product(QStringLiteral("Хлеб"), 4550, 10, QStringLiteral("4600000000024"));
    const Product cheese = product(QStringLiteral("Сыр весовой"), 34990, 5, QStringLiteral("4600000000031"),
                                   QStringLiteral("кг"));
    openPage();
    scan(QStringLiteral("4600000000024"));
    scan(QStringLiteral("4600000000031"));
    // The line added last is the one typed into.
    press(CartPanel::quantityKey);
    QLineEdit* edit = page->cartPanel()->quantityEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(focused(), edit);
    replaceText(edit, QStringLiteral("1,25"));
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    EXPECT_EQ(cartQuantities(), (QList<double>{1, 1.25}));
    EXPECT_EQ(focused(), search());

    // Clicking a line's quantity opens it there; a fraction of bread is refused and nothing changes.
    QToolButton* breadCount =
        page->cartPanel()->findChildren<QToolButton*>(QStringLiteral("cartQuantity")).first();
    // The quantity button's tooltip must name F3, the key that opens the editor.
    EXPECT_TRUE(breadCount->toolTip().contains(QStringLiteral("F3")));
    QTest::mouseClick(breadCount, Qt::LeftButton);
    settle();
    ASSERT_NE(page->cartPanel()->quantityEdit(), nullptr);
    replaceText(page->cartPanel()->quantityEdit(), QStringLiteral("1,5"));
    QTest::keyClick(page->cartPanel()->quantityEdit(), Qt::Key_Return);
    settle();
    EXPECT_EQ(snack(), QStringLiteral("«Хлеб» продаётся только целым количеством"));
    EXPECT_EQ(cartQuantities(), (QList<double>{1, 1.25}));
    press(CartPanel::quantityKey);
    ASSERT_NE(page->cartPanel()->quantityEdit(), nullptr);
    replaceText(page->cartPanel()->quantityEdit(), QStringLiteral("4"));
    QTest::keyClick(page->cartPanel()->quantityEdit(), Qt::Key_Return);
    settle();
    EXPECT_EQ(cartQuantities(), (QList<double>{4, 1.25}));
    (void)bread;
    (void)cheese;
}

// Scale template "22" carries grams and "23" carries kopecks, and the cheese's scale code is 123.
// The weight label sells 0,456 kg for 15955. The price label sells 150,00 at 349,90 per kg: 150 ÷
// 349.9 ≈ 0.4287 kg, shown as 0.429, and the total stays exactly 15000 rather than 0.429 × 34990 ≈
// 15011.
TEST_F(PosViewTest, ScaleLabelsAreSoldWithTheirWeightOrExactAmount)
{
    ProductFields cheese{.name = QStringLiteral("Сыр «Российский» весовой"),
                         .unit = QStringLiteral("кг"),
                         .price = Money::fromMinor(34990),
                         .stock = 5,
                         .scaleCode = QStringLiteral("123")};
    repo->saveProduct(cheese);
    repo->saveScaleBarcodeSettings({.templates = {{QStringLiteral("22"), 5, ScaleContent::weightGrams},
                                                  {QStringLiteral("23"), 5, ScaleContent::priceKopecks}}});
    openPage();
    keysAt(QStringLiteral("2200123004567"), 5, true); // 0,456 kg
    EXPECT_EQ(cartQuantities(), (QList<double>{0.456}));
    EXPECT_EQ(pos->totalMoney(), Money::fromMinor(15955));
    pos->clear();
    keysAt(QStringLiteral("2300123150001"), 5, true); // 150,00 ₽
    EXPECT_EQ(cartQuantities(), (QList<double>{0.429}));
    EXPECT_EQ(pos->totalMoney(), Money::fromMinor(15000));
    auto* price = page->cartPanel()->findChild<QLabel*>(QStringLiteral("cartLinePrice"));
    ASSERT_NE(price, nullptr);
    // A line priced by its label says so in its price text.
    EXPECT_TRUE(price->text().contains(QStringLiteral("по штрихкоду"))) << price->text().toStdString();

    // A label with a wrong check digit is refused with a message, and the cart keeps its single
    // line.
    keysAt(QStringLiteral("2200123004561"), 5, true);
    EXPECT_EQ(snack(), QStringLiteral("Штрихкод 2200123004561 считан с ошибкой: неверная контрольная цифра"));
    EXPECT_EQ(cartQuantities(), (QList<double>{0.429}));
}
