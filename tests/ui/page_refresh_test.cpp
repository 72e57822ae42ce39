#include "app/app.h"
#include "app/composition.h"
#include "core/formatters.h"
#include "data/repositories/vildo_repository.h"
#include "fixtures/temp_dir.h"
#include "fixtures/template_database.h"
#include "ui/core/dialogs.h"
#include "ui/features/stock/stock_report_view.h"
#include "ui/features/stock/turnover_table_model.h"
#include "ui/view_models/administration_view_model.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/reports_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/stock_view_model.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <algorithm>

using namespace vildo;

namespace {

// The program as it is put together at start, logged in as the administrator, with its window up. Nothing
// is logged out and in again: what a page shows has to follow the books by itself.
class PageRefreshTest : public ::testing::Test
{
protected:
    test::TempDir dir;
    std::unique_ptr<Composition> program;

    void SetUp() override
    {
        DatabaseOptions options;
        options.homeFolder = dir.path(QStringLiteral("home"));
        options.initialAdminPin = QStringLiteral("2793");
        test::copyTemplateDatabase(dir.path(QStringLiteral("data")));
        program = Composition::build(dir.path(QStringLiteral("data")), options);
        ASSERT_NE(program->app(), nullptr);
        // The first PIN asks to be changed after log-in; that is another test's matter.
        Dialogs::setExecHandler([](QDialog&) { return int(QDialog::Rejected); });
        program->app()->resize(1300, 800);
        program->app()->show();
        program->session()->login(QStringLiteral("2793"));
        ASSERT_NE(shell(), nullptr);
        settle();
    }

    void TearDown() override
    {
        program.reset();
        Dialogs::setExecHandler({});
    }

    DesktopShell* shell() const { return program->app()->shell(); }

    // Until the pages' reads are in: the reports come in steps, the stock check on a thread of its own.
    void settle()
    {
        // The shell tells a page after its frame; the page then starts its reads.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([this] {
            return !program->reports()->loading() && !program->stock()->checking();
        })) << "the pages' reads did not finish";
    }

    void open(const QString& key)
    {
        shell()->selectKey(key);
        settle();
        ASSERT_EQ(shell()->selectedKey(), key);
    }

    // The turnover row the stock report shows for the product.
    std::optional<TurnoverRow> turnoverOf(qint64 productId)
    {
        auto* page = qobject_cast<StockReportView*>(shell()->currentPage());
        if (!page)
            return std::nullopt;
        for (int row = 0; row < page->turnoverModel()->rowCount(); ++row) {
            if (page->turnoverModel()->rowAt(row).id == productId)
                return page->turnoverModel()->rowAt(row);
        }
        return std::nullopt;
    }

    QString dashboardStockValue()
    {
        auto* value = shell()->currentPage()->findChild<QLabel*>(QStringLiteral("metricStockValueValue"));
        return value ? value->text() : QStringLiteral("<none>");
    }

    QStringList navigation()
    {
        QStringList labels;
        auto* list = shell()->findChild<QListWidget*>(QStringLiteral("navigation"));
        for (int i = 0; list && i < list->count(); ++i)
            labels << list->item(i)->text();
        return labels;
    }
};

} // namespace

TEST_F(PageRefreshTest, AReceiptPostedAfterLogInIsOnTheStockReportAndTheDashboardWhenTheyAreOpenedAgain)
{
    ProductFields fields;
    fields.name = QStringLiteral("Молоко 3,2 %");
    fields.price = Money::fromMinor(9900);
    fields.cost = Money::fromMinor(6000);
    fields.stock = 2;
    const Product milk = program->inventory()->saveProduct(fields);

    // Both pages are read once before the receipt, as a shop opening them in the morning does.
    open(QStringLiteral("stock"));
    const std::optional<TurnoverRow> before = turnoverOf(milk.id());
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->closing(), 2);
    open(QStringLiteral("dashboard"));
    EXPECT_EQ(dashboardStockValue(), moneyText(Money::fromMinor(2 * 6000)));

    open(QStringLiteral("documents"));
    const QDateTime posted = program->repository()->clock().now();
    program->inventory()->createDocument({{.product = milk, .quantity = 10, .cost = Money::fromMinor(6000)}},
                                         {}, std::nullopt, std::nullopt, DocumentType::receipt);

    open(QStringLiteral("stock"));
    const std::optional<TurnoverRow> after = turnoverOf(milk.id());
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->incoming, before->incoming + 10);
    EXPECT_EQ(after->closing(), 12);
    open(QStringLiteral("dashboard"));
    EXPECT_EQ(dashboardStockValue(), moneyText(Money::fromMinor(12 * 6000)));
    // Both periods end when the pages were opened again, not at log-in.
    EXPECT_GE(program->reports()->end(), posted);
    EXPECT_GE(program->stock()->periodEnd(), posted);
}

TEST_F(PageRefreshTest, TheCustomersSwitchOnTheSettingsPageChangesTheNavigationAtOnce)
{
    const QString customers = QStringLiteral("Покупатели");
    ASSERT_FALSE(navigation().contains(customers));
    open(QStringLiteral("settings"));
    auto* toggle = shell()->currentPage()->findChild<QCheckBox*>(QStringLiteral("customersSwitch"));
    ASSERT_NE(toggle, nullptr);

    toggle->click();
    EXPECT_TRUE(program->administration()->customersEnabled());
    EXPECT_TRUE(navigation().contains(customers));
    EXPECT_EQ(shell()->selectedKey(), QStringLiteral("settings")) << "the page being worked on stays";
    open(QStringLiteral("customers"));

    // Off again from the administration state itself: the open customers page gives way to the first one.
    program->administration()->setCustomersEnabled(false);
    EXPECT_FALSE(navigation().contains(customers));
    EXPECT_EQ(shell()->selectedKey(), QStringLiteral("dashboard"));
}

TEST_F(PageRefreshTest, EveryDestinationOpensItsOwnPageRatherThanItsTitleAlone)
{
    program->administration()->setCustomersEnabled(true);
    settle();
    const QList<Destination> destinations = shell()->destinations();
    ASSERT_TRUE(std::any_of(destinations.cbegin(), destinations.cend(),
                            [](const Destination& d) { return d.key == QStringLiteral("customers"); }));
    for (const Destination& destination : destinations) {
        open(destination.key);
        // A destination nobody registered a page for gets a bare widget with its title.
        EXPECT_STRNE(shell()->currentPage()->metaObject()->className(), "QWidget")
            << destination.key.toStdString();
    }
}
