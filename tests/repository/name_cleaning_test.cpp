/*
 * Checks that names saved for products, customers and suppliers lose direction marks, control
 * characters and line breaks, including names that arrive through import and a supplier's full
 * name. Runs of spaces collapse to one space and both ends are trimmed. A name made only of such
 * marks counts as empty. The fixture's setup makes the administrator the actor before each test.
 */
#include "fixtures/repository_fixture.h"

using namespace vildo;

namespace {

class NameCleaningTest : public test::RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
    }
};

// A name as it comes from a paste or a file: a right-to-left override, a tab, a line break, a NUL.
const QString pasted = QStringLiteral("\u202Eкасса\u202C\tбольшая\n") + QChar(0) + QStringLiteral("  №1 ");
// The tab, the line break, the NUL and the spaces between words each become one space; the
// direction marks and the spaces at the ends are dropped.
const QString kept = QStringLiteral("касса большая №1");
// Marks alone are no name.
const QString onlyMarks = QStringLiteral("\u202E\u200F\t\u2066\r\n");

TEST_F(NameCleaningTest, ProductsCustomersAndSuppliersKeepTheirNamesPlain)
{
    const Product created = repo->saveProduct({.name = pasted});
    EXPECT_EQ(created.name(), kept);
    const Product edited =
        repo->saveProduct({.id = created.id(), .name = QStringLiteral("\u2067Лента\u2069\r\nклейкая\u0085")});
    EXPECT_EQ(edited.name(), QStringLiteral("Лента клейкая"));
    // Import goes through the same cleaning: the escape character is removed, and the two no-break
    // spaces become a single ordinary space.
    EXPECT_TRUE(repo->importProducts({{2,
                                       {.name = QStringLiteral("\u200FЧай") + QChar(0x1B) +
                                                QStringLiteral("\u00A0\u00A0чёрный")}}},
                                     false)
                    .isEmpty());
    EXPECT_EQ(repo->listProducts(QStringLiteral("Чай")).value(0).name(), QStringLiteral("Чай чёрный"));

    const Customer customer = repo->saveCustomer(std::nullopt, pasted, {}, {}, {}, 0, Money(), {});
    EXPECT_EQ(customer.name(), kept);

    const Supplier supplier = repo->saveSupplier(
        std::nullopt, pasted, {}, {}, SupplierRequisites({.fullName = QStringLiteral("ООО\t«Касса»\u202E")}));
    EXPECT_EQ(supplier.name(), kept);
    EXPECT_EQ(supplier.requisites().fullName(), QStringLiteral("ООО «Касса»"));

    // Once the marks are stripped, each kind of record refuses the empty name with its own
    // message.
    EXPECT_EQ(userErrorOf([&] { repo->saveProduct({.name = onlyMarks}); }),
              QStringLiteral("Введите название товара"));
    EXPECT_EQ(userErrorOf([&] { repo->saveCustomer(std::nullopt, onlyMarks, {}, {}, {}, 0, Money(), {}); }),
              QStringLiteral("Введите имя"));
    EXPECT_EQ(userErrorOf([&] { repo->saveSupplier(std::nullopt, onlyMarks, {}, {}, SupplierRequisites()); }),
              QStringLiteral("Введите поставщика"));
}

} // namespace
