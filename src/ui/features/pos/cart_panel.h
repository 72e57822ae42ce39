#pragma once
// Screens layer: the till's receipt in the making.

#include <QFrame>

class QLabel;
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

signals:
    void payRequested();

private:
    void changeQuantity(qint64 productId, double quantity);

    PosViewModel& m_pos;
    bool m_shiftOpen = false;
    QPushButton* m_clear = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_lines = nullptr;
    QVBoxLayout* m_linesLayout = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_total = nullptr;
    KeyButton* m_pay = nullptr;
};

} // namespace vildo
