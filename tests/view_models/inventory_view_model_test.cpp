/*
 * Tests what InventoryViewModel and ProductsAccess allow on the product pages. The tests check
 * which rights give editing, printing and purchase prices. They check that saving a card without
 * the costs right keeps or empties the purchase price. They check that label printing is refused
 * for a missing right or a too-small template before anything is printed or stored. employeeWith
 * logs in a new employee on each call, so a test's later steps run under the latest rights.
 */
#include "data/services/label_print_service.h"
#include "domain/settings/label_template.h"
#include "data/services/printing_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/stored_settings.h"
#include "ui/view_models/inventory_view_model.h"

#include <QSignalSpy>

using namespace vildo;

namespace {

class ProductsStateTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<InventoryViewModel> inventory;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
        inventory = std::make_unique<InventoryViewModel>(*repo);
    }

    Product product(const QString& name, qint64 costKopecks, const QString& barcode = {})
    {
        ProductFields fields;
        fields.name = name;
        // The sale price is twice the cost.
        fields.price = Money::fromMinor(costKopecks * 2);
        fields.cost = Money::fromMinor(costKopecks);
        fields.barcode = barcode;
        return repo->saveProduct(fields);
    }

    int m_made = 0;
    // Logs in a new employee with these rights, as the program does.
    Employee employeeWith(const QString& permissions)
    {
        // A counter keeps every code distinct within a test.
        const QString pin = QString::number(810000 + ++m_made);
        addEmployee(QStringLiteral("Ольга %1").arg(m_made), QStringLiteral("cashier"), permissions, pin);
        return repo->login(pin);
    }
};

TEST_F(ProductsStateTest, AccessFollowsTheRightsAndAnAdministratorHasAll)
{
    struct Case
    {
        const char* permissions;
        ProductsAccess expected;
    };
    const QList<Case> cases = {
        {"sell", {}},
        {"print_labels", {.print = true}},
        {"edit_products", {.edit = true}},
        {"edit_products,view_costs", {.edit = true, .costs = true}},
    };
    for (const Case& c : cases) {
        const ProductsAccess access = ProductsAccess::of(employeeWith(QString::fromLatin1(c.permissions)));
        EXPECT_EQ(access.edit, c.expected.edit) << c.permissions;
        EXPECT_EQ(access.print, c.expected.print) << c.permissions;
        EXPECT_EQ(access.costs, c.expected.costs) << c.permissions;
    }
    // With no logged-in employee, nothing may even be selected.
    EXPECT_FALSE(ProductsAccess::of(std::nullopt).canSelect());
    const ProductsAccess all = ProductsAccess::of(repo->login(QStringLiteral("2793")));
    EXPECT_TRUE(all.edit && all.print && all.costs);
}

// The card has no purchase price without "view_costs": saving it must not wipe the stored one.
TEST_F(ProductsStateTest, SavingWithoutViewCostsKeepsTheStoredPurchasePrice)
{
    const Product milk = product(QStringLiteral("Молоко 3,2%"), 4500);
    employeeWith(QStringLiteral("edit_products"));
    ProductFields fields;
    fields.id = milk.id();
    fields.name = QStringLiteral("Молоко 2,5%");
    fields.price = Money::fromMinor(9900);
    fields.cost = Money::fromMinor(1); // whatever a caller sends, it is not his to change
    // The access passed lacks costs, so the stored 4500 stays despite the 1 sent.
    const Product saved = inventory->saveProductAs(fields, {.edit = true});
    EXPECT_EQ(saved.name(), QStringLiteral("Молоко 2,5%"));
    EXPECT_EQ(saved.costMoney(), Money::fromMinor(4500));

    ProductFields fresh;
    fresh.name = QStringLiteral("Кефир 1%");
    fresh.cost = Money::fromMinor(3000);
    // A new product saved without costs gets an empty purchase price, while the next one, saved
    // with costs, keeps the 3000 sent.
    EXPECT_EQ(inventory->saveProductAs(fresh, {.edit = true}).costMoney(), Money());
    fresh.name = QStringLiteral("Ряженка 4%");
    EXPECT_EQ(inventory->saveProductAs(fresh, {.edit = true, .costs = true}).costMoney(),
              Money::fromMinor(3000));
}

// The printing itself is driven from the label dialog's widget test; here only what is refused
// before anything is stored or printed.
TEST_F(ProductsStateTest, PrintingLabelsNeedsTheRightAndAUsableTemplate)
{
    auto platform = std::make_shared<test::FakePrintPlatform>();
    PrintingService printing(platform);
    LabelPrintService labels(printing);
    const Product tea =
        product(QStringLiteral("Чай чёрный 100 пак."), 15000, QStringLiteral("4607000000017"));
    LabelTemplate wide;
    wide.width = 58;

    // Returns the refusal's message, or an empty string when nothing was refused.
    const auto refusal = [&](const ProductsAccess& access, const LabelTemplate& t) {
        try {
            inventory->printLabels(labels, access, {tea}, t);
        } catch (const UserError& error) {
            return error.message();
        }
        return QString();
    };
    employeeWith(QStringLiteral("print_labels"));
    // The employee holds print_labels, but the access passed has only edit, and the refusal
    // follows that access.
    EXPECT_EQ(refusal({.edit = true}, wide), QStringLiteral("Недостаточно прав для этого действия"));
    LabelTemplate tiny = wide;
    tiny.height = 15;
    // 58 wide but only 15 high, under the 20 mm least for a side.
    EXPECT_EQ(refusal({.print = true}, tiny),
              QStringLiteral("Размер этикетки должен быть не меньше 20×20 мм"));
    EXPECT_TRUE(platform->jobs.isEmpty());
    // A refused print stores no label setting either.
    EXPECT_NE(test::storedSetting(db(), QStringLiteral("label_width_mm")), QStringLiteral("58"));
}

} // namespace
