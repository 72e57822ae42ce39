#pragma once
// Screens layer: cancelling a posted stock document with a reason.

#include "domain/models/models.h"
#include "ui/view_models/inventory_view_model.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace vildo {

// «Отменить документ?»: the reason is asked for, the cancellation is made here, and a refusal (an empty
// reason, goods already sold) is shown in the dialog, which stays open.
class CancelDocumentDialog : public QDialog
{
    Q_OBJECT

public:
    CancelDocumentDialog(InventoryViewModel& inventory, const StockDocument& document,
                         QWidget* parent = nullptr);

    QLineEdit* reasonField() const { return m_reason; }
    void confirm();

private:
    InventoryViewModel& m_inventory;
    StockDocument m_document;
    QLineEdit* m_reason = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace vildo
