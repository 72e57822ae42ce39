#pragma once
// Screens layer: aligning one product's journal with its balance.

#include "domain/stock/stock_control.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace vildo {

class StockViewModel;

// Asks for the reason and reconciles; a failure stays in the dialog, in its own words.
class ReconcileDialog : public QDialog
{
    Q_OBJECT

public:
    ReconcileDialog(StockViewModel& stock, const StockDiscrepancy& product, QWidget* parent = nullptr);

    QLineEdit* reasonField() const { return m_reason; }
    QString error() const;
    void confirm();

private:
    StockViewModel& m_stock;
    StockDiscrepancy m_product;
    QLineEdit* m_reason;
    QLabel* m_error;
};

} // namespace vildo
