#pragma once
// Screens layer: the batches of one product.

#include <QDialog>

class QLabel;
class QTableView;

namespace vildo {

class BatchListModel;
class StockViewModel;

// Every batch of the product, open or used up, oldest first. Unit costs and values only with "view_costs".
class BatchesDialog : public QDialog
{
    Q_OBJECT

public:
    BatchesDialog(StockViewModel& stock, qint64 productId, const QString& productName, bool costs,
                  QWidget* parent = nullptr);

    BatchListModel* model() const { return m_model; }

private:
    BatchListModel* m_model;
};

} // namespace vildo
