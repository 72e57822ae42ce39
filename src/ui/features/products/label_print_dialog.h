#pragma once
// Screens layer: printing QR labels for goods.

#include "domain/models/models.h"
#include "ui/view_models/inventory_view_model.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace vildo {

class LabelPrintService;

// The label template as the shop last left it, editable; «Печатать» checks it, stores it and prints.
// The start position and the copies start at 1 each time.
class LabelPrintDialog : public QDialog
{
    Q_OBJECT

public:
    LabelPrintDialog(InventoryViewModel& inventory, LabelPrintService& labels, const ProductsAccess& access,
                     const QList<Product>& products, QWidget* parent = nullptr);

    LabelTemplate currentTemplate() const;
    // The preview's side in pixels.
    static constexpr int previewSide = 260;

private:
    void refresh();
    // The first sheet drawn by the label service itself, as it will print; the reason when it cannot be.
    void renderPreview(const LabelTemplate& labelTemplate);
    void print();

    InventoryViewModel& m_inventory;
    LabelPrintService& m_labels;
    ProductsAccess m_access;
    QList<Product> m_products;

    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_columns = nullptr;
    QLineEdit* m_rows = nullptr;
    QLineEdit* m_gapX = nullptr;
    QLineEdit* m_gapY = nullptr;
    QLineEdit* m_margin = nullptr;
    QLineEdit* m_start = nullptr;
    QLabel* m_startCaption = nullptr;
    QLineEdit* m_copies = nullptr;
    QCheckBox* m_showName = nullptr;
    QCheckBox* m_showPrice = nullptr;
    QCheckBox* m_showSku = nullptr;
    QCheckBox* m_showCode = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_previewNote = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace vildo
