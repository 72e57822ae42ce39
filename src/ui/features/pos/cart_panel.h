#pragma once
// Screens layer: the till's receipt in the making.

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vildo {

class KeyButton;
class PosViewModel;

// "Чек": the cart's lines with minus and plus, the total and the payment button. Rebuilt from the
// point-of-sale state whenever it changes.
class CartPanel : public QFrame
{
    Q_OBJECT

public:
    explicit CartPanel(PosViewModel& pos, QWidget* parent = nullptr);

    KeyButton* payButton() const { return m_pay; }
    void setShiftOpen(bool open);
    void refresh();

    // The key that opens the selected line's quantity field, shown in the tooltips.
    static constexpr Qt::Key quantityKey = Qt::Key_F3;
    // The line whose quantity the key types: the one last added or clicked; 0 when the cart is empty.
    qint64 selectedProductId() const;
    // Opens a field over the selected line's quantity; Enter applies what is typed, Esc leaves it.
    void editSelectedQuantity();
    // The open quantity field, or none.
    QLineEdit* quantityEdit() const { return m_quantityEdit; }

signals:
    void payRequested();

signals:
    // The quantity field closed: the till's search takes the keys again.
    void quantityEditDone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changeQuantity(qint64 productId, double quantity);
    void applyTypedQuantity();
    void closeQuantityEdit();

    PosViewModel& m_pos;
    bool m_shiftOpen = false;
    QPushButton* m_clear = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_lines = nullptr;
    QVBoxLayout* m_linesLayout = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_total = nullptr;
    KeyButton* m_pay = nullptr;
    qint64 m_selected = 0;
    qsizetype m_lineCount = 0;
    QLineEdit* m_quantityEdit = nullptr;
    qint64 m_editing = 0;
};

} // namespace vildo
