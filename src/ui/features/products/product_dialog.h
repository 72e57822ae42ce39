#pragma once
// Screens layer: the product card.

#include "domain/models/models.h"
#include "ui/core/quantity_field.h"
#include "ui/view_models/inventory_view_model.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vildo {

// «Новый товар» / «Изменить товар»: every field of a product. Only the name is checked here; the rest
// is the catalogue's to refuse, and its sentence is shown in the card, which stays open. Without
// "view_costs" there is no purchase price field at all.
class ProductDialog : public QDialog
{
    Q_OBJECT

public:
    ProductDialog(InventoryViewModel& inventory, const ProductsAccess& access,
                  const std::optional<Product>& product, QWidget* parent = nullptr);

    // Fills the code field: a new product for a code just scanned.
    void setCode(const QString& code);
    // The product as saved, once the card closed by saving.
    const std::optional<Product>& saved() const { return m_saved; }
    // Whether the card closed through «Сохранить и печатать».
    bool printAfter() const { return m_printAfter; }
    bool extraShown() const { return m_extraShown; }

private:
    void setExtraShown(bool shown);
    void generateCode();
    void save(bool print);

    InventoryViewModel& m_inventory;
    ProductsAccess m_access;
    std::optional<Product> m_product;
    std::optional<Product> m_saved;
    bool m_printAfter = false;
    bool m_extraShown = false;

    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_sku = nullptr;
    QLineEdit* m_category = nullptr;
    QLineEdit* m_unit = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_cost = nullptr;
    QuantityField m_opening;
    QuantityField m_minStock;
    QPushButton* m_toggle = nullptr;
    QWidget* m_extra = nullptr;
    QLineEdit* m_wholesale = nullptr;
    QLineEdit* m_minPrice = nullptr;
    QuantityField m_maxStock;
    QLineEdit* m_manufacturer = nullptr;
    QLineEdit* m_country = nullptr;
    QLineEdit* m_storage = nullptr;
    QLineEdit* m_scaleCode = nullptr;
    QCheckBox* m_fractional = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace vildo
