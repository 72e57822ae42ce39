#pragma once
// Screens layer: the sale just made, on screen and on paper.

#include "domain/sales/sale_rules.h"

#include <QDialog>

namespace vildo {

class KeyButton;
class PosViewModel;
class ReceiptService;

// "Продажа №… завершена": the lines, the total, the change and the print button (Ctrl+P), which sends
// the goods receipt from the details already read, straight to the printer or through the print dialog
// as the settings say. A receipt handed over says so; a repeated press prints nothing more; a failed
// print is shown. The dialog stays open either way.
class ReceiptDialog : public QDialog
{
    Q_OBJECT

public:
    ReceiptDialog(PosViewModel& pos, SaleDetails details, ReceiptService* receipts, QWidget* messages,
                  QWidget* parent = nullptr);

    void print();

private:
    PosViewModel& m_pos;
    SaleDetails m_details;
    ReceiptService* m_receipts;
    QWidget* m_messages;
    KeyButton* m_print = nullptr;
};

} // namespace vildo
