#pragma once
// Screens layer: «Возврат», opened from the till (F8) and from the sales history.

#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace vildo {

class KeyButton;
class ReturnLines;
class ReceiptService;
class ReturnViewModel;

// Left: the number or the scanned receipt code, and this shift's sales to pick from. Right: the sale's
// lines with the quantity that comes back, the reason, and the refund in cash and to the card as the
// repository works it out, before «Оформить возврат». Once made, the refund to hand over and the return's
// receipt. Refusals show in the dialog's error line as they stand.
class ReturnDialog : public QDialog
{
    Q_OBJECT

public:
    // Starts the state afresh; a sale given is opened at once (the sales history's return).
    ReturnDialog(ReturnViewModel& returns, ReceiptService* receipts,
                 std::optional<qint64> saleId = std::nullopt, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QListWidget* shiftSalesList() const { return m_shiftSales; }
    // The quantity field of a sale line; null when the sale has no such line.
    QLineEdit* quantityField(qint64 lineId) const;
    QLabel* errorLine() const { return m_error; }
    QPushButton* confirmButton() const;

    // The typed text opened as a sale number or receipt code.
    void findTyped();
    void confirm();
    void printReturn();

private:
    void render();
    void renderLines();
    void renderPlan();
    void quantityTyped(qint64 lineId, double quantity);
    void showFailure(const QString& text);

    ReturnViewModel& m_returns;
    ReceiptService* m_receipts;
    qint64 m_linesOfSale = 0; // the sale whose lines are built, so typing never rebuilds them
    QLineEdit* m_search = nullptr;
    QListWidget* m_shiftSales = nullptr;
    QLabel* m_noShiftSales = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_saleTitle = nullptr;
    QLabel* m_saleSubtitle = nullptr;
    ReturnLines* m_lines = nullptr;
    // Lines whose typed quantity was refused, with the sentence; nothing is returned while any is left.
    QHash<qint64, QString> m_badLines;
    QStringList m_shownSales;
    QComboBox* m_reason = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_split = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_doneText = nullptr;
    KeyButton* m_confirm = nullptr;
    QPushButton* m_all = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace vildo
