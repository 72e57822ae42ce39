/*
 * Checks that the product card keeps a scale code and a fractional mark, and that it generates a
 * valid EAN-13 shop code. The fixture logs in as the administrator and builds an inventory view
 * model over the test repository. The test fills a new card, generates a code and saves it. It
 * then reopens the stored product to see the same values in the extra fields. Last, it tries a
 * second card with the same scale code, which must be refused while that card stays open.
 */
#include "domain/sales/barcodes.h"
#include "fixtures/repository_fixture.h"
#include "ui/features/products/product_dialog.h"
#include "ui/view_models/inventory_view_model.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace vildo;

namespace {

class ProductScaleFieldsTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<InventoryViewModel> inventory;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
        inventory = std::make_unique<InventoryViewModel>(*repo);
    }

    // Finds a widget by object name and records a test failure naming it if it is absent, but
    // still returns null to the caller.
    template <typename T> static T* child(QWidget* parent, const char* name)
    {
        auto* found = parent->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST_F(ProductScaleFieldsTest, TheCardKeepsTheScaleCodeTheFractionalMarkAndMakesAShopCode)
{
    // Edit and cost rights without printing; all three cards below share this access.
    const ProductsAccess access{.edit = true, .print = false, .costs = true};
    {
        // std::nullopt opens a blank card for a new product. The inner scope destroys this dialog
        // before the stored product is reopened under the same name.
        ProductDialog dialog(*inventory, access, std::nullopt);
        child<QLineEdit>(&dialog, "productName")->setText(QStringLiteral("Кабель ПВС 2×1,5"));
        child<QLineEdit>(&dialog, "productUnit")->setText(QStringLiteral("бухта"));
        child<QLineEdit>(&dialog, "productScaleCode")->setText(QStringLiteral("00042"));
        child<QCheckBox>(&dialog, "productFractional")->setChecked(true);
        // Generating fills the code field. Only validity is checked, so the value is read back and
        // later compared with the saved barcode.
        child<QToolButton>(&dialog, "productGenerate")->click();
        const QString code = child<QLineEdit>(&dialog, "productCode")->text();
        EXPECT_TRUE(ean13::isValid(code)) << code.toStdString();
        child<QPushButton>(&dialog, "productSave")->click();
        ASSERT_TRUE(dialog.saved());
        // The leading zeros typed are stripped on save: "00042" is stored as "42".
        EXPECT_EQ(dialog.saved()->scaleCode(), QStringLiteral("42"));
        EXPECT_TRUE(dialog.saved()->fractional());
        EXPECT_EQ(dialog.saved()->barcode(), code);
    }
    // Opened again, the card shows both, with the extra fields unfolded.
    const Product saved = repo->listProducts().first();
    // Opened with a stored product, the card is filled from it, and the extra section starts
    // unfolded because these fields hold values.
    ProductDialog dialog(*inventory, access, saved);
    EXPECT_TRUE(dialog.extraShown());
    EXPECT_EQ(child<QLineEdit>(&dialog, "productScaleCode")->text(), QStringLiteral("42"));
    EXPECT_TRUE(child<QCheckBox>(&dialog, "productFractional")->isChecked());
    // A scale code taken by another product is refused in the card, which stays open.
    ProductDialog second(*inventory, access, std::nullopt);
    child<QLineEdit>(&second, "productName")->setText(QStringLiteral("Провод"));
    // The same "42" as the saved product; the name is valid, so only the duplicate scale code can
    // stop this save.
    child<QLineEdit>(&second, "productScaleCode")->setText(QStringLiteral("42"));
    child<QPushButton>(&second, "productSave")->click();
    EXPECT_FALSE(second.saved());
    EXPECT_EQ(child<QLabel>(&second, "productError")->text(),
              QStringLiteral("Такой код для весов уже используется"));
}

} // namespace
