/*
 * Tests the stock report page: its turnover, shelf-life and problems tabs, and the batches,
 * reconcile, duplicate-barcode, period and costing-method dialogs it opens. The fixture logs a
 * session in by PIN, builds the stock model in inPlace check mode and loads the administration
 * model. It then puts the page either in a bare widget or inside the desktop shell. Dialogs never
 * block: a handler installed through Dialogs::setExecHandler records each dialog's object name,
 * shows it, and runs the next queued answer or rejects it. So a test queues its answers before it
 * triggers the dialog. Helpers write products, receipts, balance shifts, issues and batch expiries
 * straight to the repository or the database.
 */
#include "core/formatters.h"
#include "core/period.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/stored_settings.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/features/admin/costing_method_dialog.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/features/stock/batch_list_model.h"
#include "ui/features/stock/batches_dialog.h"
#include "ui/features/stock/duplicate_barcode_dialog.h"
#include "ui/features/stock/period_dialog.h"
#include "ui/features/stock/reconcile_dialog.h"
#include "ui/features/stock/stock_report_view.h"
#include "ui/features/stock/turnover_table_model.h"
#include "ui/view_models/administration_view_model.h"
#include "ui/view_models/session_view_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vildo;

namespace {

class StockReportTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<SessionViewModel> session;
    std::unique_ptr<StockViewModel> stock;
    std::unique_ptr<AdministrationViewModel> admin;
    std::unique_ptr<QWidget> window;
    // Owned by window's widget tree, not by the fixture. It is reset to null whenever window is
    // replaced and is valid only while window lives.
    StockReportView* page = nullptr;
    // Each dialog the page opens takes the next answer; one nobody answers is cancelled.
    QList<std::function<void(QDialog&)>> answers;
    // Object names of every dialog that went through the exec handler, in order. Tests compare
    // this to prove which dialogs opened, including when one must not.
    QStringList opened;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        // The application theme is applied so that button colours and screenshots match the real
        // program.
        AppTheme::apply(*qApp);
        session = std::make_unique<SessionViewModel>(*repo);
        session->initialize();
        // In EachRightHidesWhatItHides, a case with empty permissions keeps this login and is
        // treated as the administrator.
        session->login(QStringLiteral("2793"));
        // In inPlace mode, results are read right after load without waiting.
        // TheCheckRunsWhileTheWindowKeepsDrawing uses the default mode instead and waits for the
        // changed signal.
        stock = std::make_unique<StockViewModel>(*repo, StockViewModel::CheckMode::inPlace);
        admin = std::make_unique<AdministrationViewModel>(*repo);
        admin->load();
    }

    void TearDown() override
    {
        // The exec handler captures this, so it is cleared first. Window goes next because the
        // page inside it refers to the models reset after it.
        Dialogs::setExecHandler({});
        window.reset();
        admin.reset();
        stock.reset();
        session.reset();
    }

    // Installing the exec handler is a side effect of building the hooks, and each call replaces
    // the previous handler. The handler shows the dialog and settles so layout and focus are in
    // place. It then answers or rejects, hides the dialog and returns its result as exec would.
    StockReportView::Hooks hooks()
    {
        StockReportView::Hooks result;
        result.admin = admin.get();
        Dialogs::setExecHandler([this](QDialog& dialog) {
            opened << dialog.objectName();
            dialog.show();
            settle();
            if (answers.isEmpty())
                dialog.reject();
            else
                answers.takeFirst()(dialog);
            dialog.hide();
            return dialog.result();
        });
        return result;
    }

    // processEvents alone does not deliver deferred deletions, so they are sent explicitly. Three
    // rounds catch events that are posted while earlier ones are handled.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // In the shell, the page is built by the shell's factory when selectKey picks "stock", and the
    // lambda keeps a pointer to it. Otherwise the page sits in a bare widget with no margins, and
    // pageShown is called by hand. state is captured by reference, so it must outlive window.
    void openPage(StockViewModel& state, bool inShell = false)
    {
        window.reset();
        page = nullptr;
        if (inShell) {
            DesktopShell::Hooks shellHooks;
            shellHooks.pages.insert(QStringLiteral("stock"), [this, &state](QWidget* parent) -> QWidget* {
                page = new StockReportView(state, hooks(), parent);
                return page;
            });
            auto shell = std::make_unique<DesktopShell>(*session, shellHooks);
            shell->selectKey(QStringLiteral("stock"));
            window = std::move(shell);
        } else {
            window = std::make_unique<QWidget>();
            auto* layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            page = new StockReportView(state, hooks(), window.get());
            layout->addWidget(page);
            page->pageShown(); // the shell's part
        }
        window->resize(1366, 768);
        window->show();
        settle(); // the shell tells the page after its first frame
    }
    void openPage() { openPage(*stock); }

    // Logs in, in place of the administrator, a cashier with only these rights.
    int m_logins = 0;
    void loginWith(const QString& permissions)
    {
        // Each call makes a new PIN and name: the first gives 5151, the second 5152. Several
        // cashiers in one test therefore never clash.
        const QString pin = QString::number(5150 + ++m_logins);
        addEmployee(QStringLiteral("Ольга Смирнова %1").arg(m_logins), QStringLiteral("cashier"), permissions,
                    pin);
        // The current user is logged out before the new PIN is used, so the new cashier replaces
        // the previous user.
        session->logout();
        session->login(pin);
    }

    Product product(const QString& name, qint64 priceKopecks, double opening, const QString& unit = {})
    {
        ProductFields fields;
        fields.name = name;
        fields.unit = unit;
        fields.price = Money::fromMinor(priceKopecks);
        // Cost is 60% of price with integer division. For example, 5490 kopecks gives 5490 * 6 /
        // 10 = 3294.
        fields.cost = Money::fromMinor(priceKopecks * 6 / 10);
        fields.stock = opening;
        return repo->saveProduct(fields);
    }

    void receive(const Product& goods, double quantity, qint64 costKopecks,
                 std::optional<qint64> supplier = {})
    {
        // A one-line receipt document at the given unit cost, with an optional supplier. It
        // creates a batch and a stock movement.
        repo->createDocument(
            {{.product = goods, .quantity = quantity, .cost = Money::fromMinor(costKopecks)}}, {}, supplier,
            std::nullopt, DocumentType::receipt);
    }

    void shiftBalance(qint64 productId, double by)
    {
        // Changes the balance with no movement behind it, so the balance and the movement history
        // differ by `by`. A bread with opening 10 shifted by -2 shows a balance of 8 against 10
        // from movements.
        db().run(QStringLiteral("UPDATE products SET stock = stock + ? WHERE id = ?"), {by, productId});
    }

    qint64 openIssue(const QString& kind, const QString& details)
    {
        db().run(QStringLiteral("INSERT INTO integrity_issues (kind, details) VALUES (?, ?)"),
                 {kind, details});
        // The new issue's id is returned so a test can later read its resolved_at.
        return db().lastInsertId();
    }

    // The product's newest batch runs out of shelf life `days` from now (negative: already past).
    void expireNewestBatch(qint64 productId, double days, const QString& number = {})
    {
        // Days become seconds at 86400 per day: -2.04 days is 176256 seconds back. Only the
        // product's newest batch, the one with the highest id, is changed.
        const QDateTime when = clock->now().addSecs(qint64(days * 86400));
        db().run(QStringLiteral("UPDATE stock_batches SET expires_at = ?, batch_number = ? WHERE id = "
                                "(SELECT MAX(id) FROM stock_batches WHERE product_id = ?)"),
                 {Period::formatForSql(when), number, productId});
    }

    template <typename T = QWidget> QList<T*> onPage(const char* name) const
    {
        // Searches the whole child tree, so widgets on tabs that are not current are found too.
        return page->findChildren<T*>(QString::fromLatin1(name));
    }
    template <typename T = QWidget> static T* in(QObject* parent, const char* name)
    {
        return parent->findChild<T*>(QString::fromLatin1(name));
    }
    // Each character is sent as a key event carrying its text with Key_unknown. The field receives
    // it as typed input rather than through setText.
    static void typeInto(QWidget* field, const QString& text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    QString tabText(int tab) const { return page->tabs()->tabText(tab); }
};

TEST_F(StockReportTest, TheProblemsTabReconcilesOneProduct)
{
    const Product bread = product(QStringLiteral("Хлеб «Бородинский» 400 г"), 5490, 10);
    const Product milk = product(QStringLiteral("Молоко 3,2% 930 мл"), 8990, 24);
    // Balances become 8 against 10 from movements for bread, and 25 against 24 for milk.
    shiftBalance(bread.id(), -2);
    shiftBalance(milk.id(), 1);
    openPage();
    page->tabs()->setCurrentIndex(StockReportView::problemsTab);
    EXPECT_EQ(tabText(StockReportView::problemsTab), QStringLiteral("Проблемы (2)"));
    QStringList lines;
    for (QLabel* line : onPage<QLabel>("discrepancyLine"))
        lines << line->text();
    EXPECT_EQ(lines, QStringList({QStringLiteral("остаток 25 шт, по движениям 24 — разница 1"),
                                  QStringLiteral("остаток 8 шт, по движениям 10 — разница -2")}));

    QPushButton* fix = nullptr;
    // Buttons are matched by their productId property, so the test does not depend on the order
    // the discrepancies are listed in.
    for (QPushButton* button : onPage<QPushButton>("reconcileButton"))
        if (button->property("productId").toLongLong() == bread.id())
            fix = button;
    ASSERT_NE(fix, nullptr);
    answers << [&](QDialog& d) {
        auto& dialog = dynamic_cast<ReconcileDialog&>(d);
        EXPECT_EQ(in<QLabel>(&dialog, "reconcileText")->text(),
                  QStringLiteral("Хлеб «Бородинский» 400 г: остаток 8, по движениям 10."));
        EXPECT_EQ(dialog.focusWidget(), dialog.reasonField());
        // Confirming with an empty reason must be refused: the error is set and the dialog stays
        // open.
        in<QPushButton>(&dialog, "reconcileConfirm")->click();
        EXPECT_EQ(dialog.error(), QStringLiteral("Укажите причину исправления"));
        EXPECT_TRUE(dialog.isVisible());
        typeInto(dialog.reasonField(), QStringLiteral("пересчитали полку"));
        in<QPushButton>(&dialog, "reconcileConfirm")->click();
    };
    fix->click();
    settle();
    // The answer ran inside the handler, so exactly one dialog opened.
    EXPECT_EQ(opened, QStringList{QStringLiteral("reconcileDialog")});

    // Only milk's discrepancy remains after bread was reconciled.
    const QList<QLabel*> names = onPage<QLabel>("discrepancyName");
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names.first()->text(), milk.name());
    EXPECT_EQ(tabText(StockReportView::problemsTab), QStringLiteral("Проблемы (1)"));
    const auto movement = db().select(QStringLiteral("SELECT type, qty, reason FROM stock_movements "
                                                     "WHERE ref_type = 'reconcile'"));
    ASSERT_EQ(movement.size(), 1);
    // The reconcile movement carries the difference, -2, so bread's movements now add up to its
    // balance of 8. The reason is stored with a fixed prefix.
    EXPECT_EQ(movement.first().value(QStringLiteral("qty")).toDouble(), -2);
    EXPECT_EQ(movement.first().value(QStringLiteral("reason")).toString(),
              QStringLiteral("Сверка остатка: пересчитали полку"));
}

TEST_F(StockReportTest, EachRightHidesWhatItHides)
{
    // Cheese gets a 5 kg receipt expiring in ten days, a +1 discrepancy, and one open
    // duplicate-barcode issue. Every tab and dialog therefore has something to show or hide.
    const Product cheese = product(QStringLiteral("Сыр «Российский»"), 79900, 0, QStringLiteral("кг"));
    receive(cheese, 5, 52000);
    expireNewestBatch(cheese.id(), 10);
    shiftBalance(cheese.id(), 1);
    openIssue(QStringLiteral("duplicate_barcode"),
              QStringLiteral("Штрихкод 4600000000017 используется у 2 товаров"));

    struct Case
    {
        const char* permissions; // empty: the administrator
        bool costs;
        bool fix;
        bool costing;
    };
    // The administrator case comes first: once loginWith runs, the first user is logged out, and
    // later cases never return to it.
    const QList<Case> cases = {
        {"", true, true, true},
        {"view_reports", false, false, false},
        {"view_reports,view_costs", true, false, false},
        {"stock_documents", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.permissions);
        // An empty string keeps the current login. Any other value logs in a new cashier with
        // exactly those rights.
        if (*c.permissions)
            loginWith(QString::fromLatin1(c.permissions));
        opened.clear();
        openPage();

        // Costs: the columns and the line are not built at all, rather than left blank.
        EXPECT_EQ(!in<QLabel>(page, "stockValueLine")->isHidden(), c.costs);
        // With the costs right, both models have a second column; without it they have one.
        EXPECT_EQ(page->turnoverModel()->columnCount(), c.costs ? 2 : 1);
        EXPECT_EQ(page->expiringModel()->columnCount(), c.costs ? 2 : 1);
        answers << [&](QDialog& d) {
            const BatchListModel* batches = dynamic_cast<BatchesDialog&>(d).model();
            ASSERT_EQ(batches->rowCount(), 1);
            EXPECT_EQ(batches->columnCount(), c.costs ? 2 : 1);
            EXPECT_EQ(batches->title(0),
                      c.costs ? QStringLiteral("01.05.2024 · по 520,00") : QStringLiteral("01.05.2024"));
            EXPECT_EQ(batches->line(0),
                      QStringLiteral("поступило 5\u00A0кг · осталось 5\u00A0кг · годен до 11.05.2024"));
        };
        // Called directly rather than through a button, and the batches dialog opens in every
        // case.
        page->openBatches(0);

        // Fixing: reading the problems stays, the buttons that write go.
        EXPECT_EQ(onPage<QPushButton>("showDuplicates").size(), 1);
        EXPECT_EQ(onPage<QPushButton>("reconcileButton").size(), c.fix ? 1 : 0);
        EXPECT_EQ(onPage<QToolButton>("resolveIssue").size(), c.fix ? 1 : 0);
        // Called directly, bypassing the hidden button. The reconcile dialog still opens only with
        // the right, so the page checks the right itself.
        page->openReconcile(stock->discrepancies().value(0));
        EXPECT_EQ(opened,
                  c.fix ? QStringList({QStringLiteral("batchesDialog"), QStringLiteral("reconcileDialog")})
                        : QStringList{QStringLiteral("batchesDialog")});

        EXPECT_EQ(!in<QPushButton>(page, "stockCosting")->isHidden(), c.costing);
        page->openCostingMethod();
        // The same holds for the costing method: calling it directly opens the dialog only for the
        // administrator.
        EXPECT_EQ(opened.contains(QStringLiteral("costingDialog")), c.costing);
    }
}

TEST_F(StockReportTest, TabsCountWhatTheyHoldAndIssuesOfferWhatTheirKindAllows)
{
    // With no data, the shelf-life tab shows a count of zero. The problems tab has neither a count
    // nor an icon, and both empty labels show.
    openPage();
    EXPECT_EQ(tabText(StockReportView::shelfLifeTab), QStringLiteral("Сроки годности (0)"));
    EXPECT_EQ(tabText(StockReportView::problemsTab), QStringLiteral("Проблемы"));
    EXPECT_TRUE(page->tabs()->tabIcon(StockReportView::problemsTab).isNull());
    EXPECT_EQ(onPage<QLabel>("problemsEmpty").size(), 1);
    EXPECT_FALSE(in<QLabel>(page, "expiringEmpty")->isHidden());

    const Product kefir = product(QStringLiteral("Кефир 1% 900 мл"), 7990, 0);
    receive(kefir, 5, 5100);
    // Kefir expired 2.04 days ago and yogurt expires in 6.25 days. Each is also given a
    // discrepancy, and one PIN issue makes three problems.
    expireNewestBatch(kefir.id(), -2.04);
    const Product yogurt = product(QStringLiteral("Йогурт «Агуша»"), 4590, 0);
    receive(yogurt, 12, 3000);
    expireNewestBatch(yogurt.id(), 6.25, QStringLiteral("АГ-2405"));
    shiftBalance(kefir.id(), 1);
    shiftBalance(yogurt.id(), -1);
    const qint64 pins =
        openIssue(QStringLiteral("duplicate_pin"), QStringLiteral("Одинаковый PIN у 2 сотрудников"));
    // The page updates from the model's change once events are settled.
    stock->load();
    settle();

    EXPECT_EQ(tabText(StockReportView::shelfLifeTab), QStringLiteral("Сроки годности (2)"));
    const BatchListModel* expiring = page->expiringModel();
    ASSERT_EQ(expiring->rowCount(), 2);
    EXPECT_EQ(expiring->title(0), QStringLiteral("Кефир 1% 900 мл"));
    // Whole days are shown: 2.04 appears as 2 and 6.25 as 6. The expired kefir is listed before
    // the yogurt.
    EXPECT_TRUE(expiring->line(0).startsWith(QStringLiteral("Срок истёк 2 дн. назад · годен до ")))
        << expiring->line(0).toStdString();
    EXPECT_TRUE(expiring->line(0).contains(QStringLiteral("остаток 5\u00A0шт")));
    EXPECT_TRUE(expiring->expired(0));
    EXPECT_EQ(expiring->title(1), QStringLiteral("Йогурт «Агуша»"));
    EXPECT_TRUE(expiring->line(1).startsWith(QStringLiteral("Осталось 6 дн. · годен до ")))
        << expiring->line(1).toStdString();
    EXPECT_TRUE(expiring->line(1).contains(QStringLiteral("остаток 12\u00A0шт · партия АГ-2405")));
    EXPECT_FALSE(expiring->expired(1));

    EXPECT_EQ(tabText(StockReportView::problemsTab), QStringLiteral("Проблемы (3)"));
    EXPECT_FALSE(page->tabs()->tabIcon(StockReportView::problemsTab).isNull());
    // A shared PIN has nothing to show, only the tick.
    EXPECT_TRUE(onPage<QPushButton>("showDuplicates").isEmpty());
    const QList<QToolButton*> ticks = onPage<QToolButton>("resolveIssue");
    ASSERT_EQ(ticks.size(), 1);
    EXPECT_EQ(ticks.first()->toolTip(), QStringLiteral("Отметить разобранным"));
    // The tick marks the issue resolved in the database, which drops the problems count from 3 to
    // 2.
    ticks.first()->click();
    settle();
    EXPECT_EQ(tabText(StockReportView::problemsTab), QStringLiteral("Проблемы (2)"));
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT resolved_at FROM integrity_issues WHERE id = ?"), {pins})
                     .isNull());
}

TEST_F(StockReportTest, TheSwitchShowsProductsWithoutMovementAndTheValueFollowsTheRowsShown)
{
    openPage();
    EXPECT_FALSE(in<QLabel>(page, "turnoverEmpty")->isHidden());
    EXPECT_EQ(in<QLabel>(page, "turnoverEmpty")->text(), QStringLiteral("За период движения не было"));

    const Product sugar = product(QStringLiteral("Сахар-песок 1 кг"), 8990, 0);
    // Ten bags received at 60.00 make the value go from zero to 600.00. Salt has no movement, so
    // it is left out while the switch is on.
    receive(sugar, 10, 6000);
    product(QStringLiteral("Соль поваренная 1 кг"), 2590, 0);
    stock->load();
    settle();
    auto* valueLine = in<QLabel>(page, "stockValueLine");
    EXPECT_EQ(page->turnoverModel()->rowCount(), 1);
    const QString valueText = QStringLiteral("Стоимость склада: было %1, стало %2")
                                  .arg(moneyText(Money()), moneyText(Money::fromMinor(60000)));
    EXPECT_EQ(valueLine->text(), valueText);
    EXPECT_EQ(page->turnoverModel()->data(page->turnoverModel()->index(0, 0), Qt::UserRole + 1).toString(),
              QStringLiteral("начало 0 · приход 10 · расход 0 · конец 10 шт"));

    auto* onlyMoving = in<QCheckBox>(page, "onlyWithMovement");
    EXPECT_TRUE(onlyMoving->isChecked());
    // Turning the switch off adds salt's row. Salt holds no stock, so the value line stays the
    // same.
    onlyMoving->click();
    EXPECT_FALSE(stock->onlyWithMovement());
    EXPECT_EQ(page->turnoverModel()->rowCount(), 2);
    EXPECT_EQ(valueLine->text(), valueText);
}

TEST_F(StockReportTest, TheDuplicateBarcodeDialogListsTheCodesHoldersActiveFirst)
{
    struct Case
    {
        const char* details;
        const char* code;
    };
    // codeFrom gives the barcode from the issue text. It gives an empty string when the code is
    // missing, when the issue is of another kind, and on empty text.
    for (const Case& c : QList<Case>{{"Штрихкод 4607053470012 используется у 3 товаров", "4607053470012"},
                                     {"Штрихкод  используется у 2 товаров", ""},
                                     {"Одинаковый PIN у 2 сотрудников", ""},
                                     {"", ""}})
        EXPECT_EQ(DuplicateBarcodeDialog::codeFrom(QString::fromUtf8(c.details)), QString::fromUtf8(c.code))
            << c.details;

    // A database from before the barcode had to be unique.
    db().execute(QStringLiteral("DROP INDEX IF EXISTS idx_products_barcode_unique"));
    // With the unique index dropped, both products can share a barcode. The old one is archived so
    // the dialog has to order active before archived.
    const Product old = product(QStringLiteral("Молоко «Весёлый молочник» 1 л"), 9490, 0);
    const Product fresh = product(QStringLiteral("Молоко «Простоквашино» 930 мл"), 8990, 24);
    for (const qint64 id : {old.id(), fresh.id()})
        db().run(QStringLiteral("UPDATE products SET barcode = '4607053470012' WHERE id = ?"), {id});
    repo->archiveProduct(old.id());
    openIssue(QStringLiteral("duplicate_barcode"),
              QStringLiteral("Штрихкод 4607053470012 используется у 2 товаров"));
    openPage();
    answers << [&](QDialog& d) {
        auto& dialog = dynamic_cast<DuplicateBarcodeDialog&>(d);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Штрихкод 4607053470012"));
        EXPECT_EQ(dialog.lines(),
                  QStringList({QStringLiteral("Молоко «Простоквашино» 930 мл — остаток 24 шт · цена 89,90"),
                               QStringLiteral(
                                   "Молоко «Весёлый молочник» 1 л — остаток 0 шт · цена 94,90 · в архиве")}));
    };
    const QList<QPushButton*> show = onPage<QPushButton>("showDuplicates");
    ASSERT_EQ(show.size(), 1);
    show.first()->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("duplicateBarcodeDialog")});
}

TEST_F(StockReportTest, TheHeaderShowsTheCostingMethodAndTheChosenPeriod)
{
    clock->set(QDateTime(QDate(2024, 5, 20), QTime(15, 30)));
    // Rebuilt after the clock moves so the default period is taken from the new time: the 1st of
    // the month to today.
    stock = std::make_unique<StockViewModel>(*repo, StockViewModel::CheckMode::inPlace);
    openPage();
    auto* subtitle = in<QLabel>(page, "pageSubtitle");
    auto* period = in<QPushButton>(page, "stockPeriod");
    EXPECT_EQ(subtitle->text(), QStringLiteral("Себестоимость: Средневзвешенная"));
    EXPECT_EQ(period->text(), QStringLiteral("01.05.2024 — 20.05.2024"));

    answers << [](QDialog& d) {
        auto& dialog = dynamic_cast<PeriodDialog&>(d);
        // Nothing before 2020 and nothing past tomorrow.
        EXPECT_EQ(dialog.startField()->minimumDate(), QDate(2020, 1, 1));
        // The latest allowed end is the day after the clock's date, 20 May plus one.
        EXPECT_EQ(dialog.endField()->maximumDate(), QDate(2024, 5, 21));
        dialog.startField()->setDate(QDate(2024, 4, 1));
        dialog.endField()->setDate(QDate(2024, 4, 30));
        dialog.accept();
    };
    // Accepting the April range updates both the button text and the model's period.
    period->click();
    EXPECT_EQ(period->text(), QStringLiteral("01.04.2024 — 30.04.2024"));
    EXPECT_EQ(stock->periodStart().date(), QDate(2024, 4, 1));

    answers << [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Расчёт себестоимости"));
        EXPECT_EQ(d.width(), 520);
        EXPECT_TRUE(in<QRadioButton>(&d, "costingAverage")->isChecked());
        in<QRadioButton>(&d, "costingFifo")->setChecked(true);
        in<QPushButton>(&d, "saveCosting")->click();
    };
    in<QPushButton>(page, "stockCosting")->click();
    // Saving FIFO writes the costing_method setting, and the page subtitle follows.
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("costing_method")), QStringLiteral("fifo"));
    EXPECT_EQ(subtitle->text(), QStringLiteral("Себестоимость: ФИФО (первым пришёл — первым ушёл)"));
}

TEST_F(StockReportTest, TheCheckRunsWhileTheWindowKeepsDrawing)
{
    const Product tea = product(QStringLiteral("Чай чёрный «Майский» 100 пак."), 26990, 9);
    shiftBalance(tea.id(), 2);
    // The default check mode runs the check in the background. The test waits on changed until
    // checking turns false.
    StockViewModel background(*repo);
    openPage(background);
    QSignalSpy spy(&background, &StockViewModel::changed);
    while (background.checking())
        ASSERT_TRUE(spy.wait(10000));

    background.load();
    // Only deferred deletions are delivered here, so the page is read right after load starts,
    // before the new result arrives.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The indicator shows at once and the last result stays until the new one is in.
    EXPECT_FALSE(in<QWidget>(page, "stockChecking")->isHidden());
    EXPECT_EQ(onPage<QLabel>("discrepancyName").size(), 1);
    while (background.checking())
        ASSERT_TRUE(spy.wait(10000));
    settle();
    EXPECT_TRUE(in<QWidget>(page, "stockChecking")->isHidden());
    EXPECT_EQ(tabText(StockReportView::problemsTab), QStringLiteral("Проблемы (1)"));
    // background is a local that is destroyed before TearDown runs. The page refers to it, so the
    // window is destroyed here first.
    window.reset();
}

TEST_F(StockReportTest, DangerButtonsAreDrawnInTheErrorColour)
{
    QWidget box;
    auto* layout = new QVBoxLayout(&box);
    auto* plain = new QPushButton(QStringLiteral("Сохранить"), &box);
    auto* danger = new QPushButton(QStringLiteral("Удалить навсегда"), &box);
    danger->setProperty("danger", true);
    layout->addWidget(plain);
    layout->addWidget(danger);
    box.show();
    settle();
    const auto fill = [](QPushButton* button) {
        // Samples one pixel six pixels in from the left at mid height, inside the button's fill,
        // and compares it by colour name to the theme colours.
        return button->grab().toImage().pixelColor(6, button->height() / 2);
    };
    EXPECT_EQ(fill(danger).name(), AppTheme::error().name());
    EXPECT_EQ(fill(plain).name(), AppTheme::primary().name());
}

TEST_F(StockReportTest, ScreenshotsOfTheStockReportAndItsDialogs)
{
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    const auto shoot = [&folder](QWidget* widget, const QString& name) {
        settle();
        EXPECT_TRUE(widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))))
            << name.toStdString();
    };

    // Each clock move dates what follows. Products are made on 20 April, receipts arrive on 6 and
    // 13 May, and the expiries are set against 13 and 20 May.
    clock->set(QDateTime(QDate(2024, 4, 20), QTime(10, 0)));
    const qint64 dairy = repo->saveSupplier(std::nullopt, QStringLiteral("ООО «Молочный двор»"), {}, {}).id();
    const qint64 bakery = repo->saveSupplier(std::nullopt, QStringLiteral("ИП Хлебников А. С."), {}, {}).id();
    struct Good
    {
        const char* name;
        qint64 price;
        double opening;
        const char* unit;
    };
    const QList<Good> goods = {
        {"Молоко «Простоквашино» 3,2% 930 мл", 8990, 12, "шт"},
        {"Хлеб «Бородинский» нарезка 400 г", 5490, 6, "шт"},
        {"Сыр «Российский» весовой", 79900, 2.5, "кг"},
        {"Кефир «Домик в деревне» 1% 900 мл", 7990, 0, "шт"},
        {"Гречка ядрица 900 г", 11990, 18, "шт"},
        {"Сахар-песок 1 кг", 8990, 40, "шт"},
        {"Чай чёрный «Майский» 100 пакетиков", 26990, 9, "шт"},
        {"Йогурт «Агуша» клубника 2,7%", 4590, 0, "шт"},
        {"Соль поваренная «Экстра» 1 кг", 2590, 0, "шт"},
    };
    QList<Product> made;
    for (const Good& g : goods)
        made << product(QString::fromUtf8(g.name), g.price, g.opening, QString::fromUtf8(g.unit));
    clock->set(QDateTime(QDate(2024, 5, 6), QTime(9, 15)));
    receive(made[0], 24, 6100, dairy);
    receive(made[3], 20, 5200, dairy);
    receive(made[7], 30, 2900, dairy);
    receive(made[1], 15, 3600, bakery);
    clock->set(QDateTime(QDate(2024, 5, 13), QTime(9, 40)));
    receive(made[0], 24, 6350, dairy);
    receive(made[2], 4.2, 51500, dairy);
    // A write-off of three breads, with bread read again from the repository rather than taken
    // from made.
    repo->createDocument(
        {{.product = repo->productsByIds({made[1].id()}).first(), .quantity = 3, .cost = {}}},
        QStringLiteral("Просрочка"), std::nullopt, std::nullopt, DocumentType::writeoff);
    expireNewestBatch(made[7].id(), 11.2, QStringLiteral("АГ-240513"));
    clock->set(QDateTime(QDate(2024, 5, 20), QTime(18, 5)));
    expireNewestBatch(made[3].id(), -2.1);
    shiftBalance(made[4].id(), -2);
    shiftBalance(made[6].id(), 1);
    openIssue(QStringLiteral("duplicate_barcode"),
              QStringLiteral("Штрихкод 4607053470012 используется у 2 товаров"));
    openIssue(QStringLiteral("duplicate_pin"), QStringLiteral("Одинаковый PIN у 2 сотрудников"));
    db().execute(QStringLiteral("DROP INDEX IF EXISTS idx_products_barcode_unique"));
    // Milk and kefir share one barcode, to match the open duplicate-barcode issue.
    for (const qint64 id : {made[0].id(), made[3].id()})
        db().run(QStringLiteral("UPDATE products SET barcode = '4607053470012' WHERE id = ?"), {id});

    stock = std::make_unique<StockViewModel>(*repo, StockViewModel::CheckMode::inPlace);
    // The model is built after all the data and fixed to 1–20 May instead of its default period.
    stock->setPeriod(QDateTime(QDate(2024, 5, 1), QTime(0, 0)), QDateTime(QDate(2024, 5, 20), QTime(0, 0)));
    openPage(*stock, true);
    ASSERT_NE(page, nullptr);
    shoot(window.get(), QStringLiteral("stock-turnover"));
    page->tabs()->setCurrentIndex(StockReportView::shelfLifeTab);
    shoot(window.get(), QStringLiteral("stock-shelf-life"));
    page->tabs()->setCurrentIndex(StockReportView::problemsTab);
    shoot(window.get(), QStringLiteral("stock-problems"));

    answers << [&](QDialog& d) { shoot(&d, QStringLiteral("stock-batches")); };
    // The milk row is found by product id, so the test does not depend on row order.
    for (int row = 0; row < page->turnoverModel()->rowCount(); ++row)
        if (page->turnoverModel()->rowAt(row).id == made[0].id())
            page->openBatches(row);
    answers << [&](QDialog& d) {
        typeInto(dynamic_cast<ReconcileDialog&>(d).reasonField(), QStringLiteral("пересчитали полку"));
        shoot(&d, QStringLiteral("stock-reconcile"));
    };
    page->openReconcile(stock->discrepancies().value(0));
    answers << [&](QDialog& d) { shoot(&d, QStringLiteral("stock-duplicate-barcode")); };
    page->openDuplicates(QStringLiteral("Штрихкод 4607053470012 используется у 2 товаров"));
    answers << [&](QDialog& d) { shoot(&d, QStringLiteral("stock-period")); };
    page->openPeriod();
    answers << [&](QDialog& d) { shoot(&d, QStringLiteral("stock-costing-method")); };
    page->openCostingMethod();
    // Each queued answer was used, so every one of the five dialogs opened.
    EXPECT_TRUE(answers.isEmpty());
}

} // namespace
