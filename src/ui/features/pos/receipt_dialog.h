#pragma once
// Screens layer: the sale just made, on screen and on paper.

#include "domain/sales/sale_rules.h"

#include <QDialog>

namespace vildo {

class ReceiptService;

// "Продажа №… завершена": the lines, the total, the change and the print button, which sends the goods
// receipt from the details already read, straight to the printer or through the print dialog as the
// settings say. A failed print is shown and the dialog stays open.
class ReceiptDialog : public QDialog
{
    Q_OBJECT

public:
    ReceiptDialog(SaleDetails details, ReceiptService* receipts, QWidget* messages,
                  QWidget* parent = nullptr);

    void print();

private:
    SaleDetails m_details;
    ReceiptService* m_receipts;
    QWidget* m_messages;
};

} // namespace vildo
