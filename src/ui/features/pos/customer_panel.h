#pragma once
// Screens layer: the regular customer the till's receipt is made to.

#include <QFrame>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace vildo {

class PosViewModel;
class TillCustomer;

// Above the receipt, while the shop keeps customers: a field that finds the customer by a scanned card, a
// phone or a name (several matches are listed to pick from), then his name, standing discount and what he
// owes in place of the field, with what his discount takes off the cart now. Rebuilt from the till's
// customer state and cart whenever they change.
class CustomerPanel : public QFrame
{
    Q_OBJECT

public:
    explicit CustomerPanel(PosViewModel& pos, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QListWidget* matches() const { return m_matches; }
    // Shows the key that focuses the field.
    void setKey(const QString& key);
    // Reads the settings switch again and redraws.
    void refresh();
    void focusField();
    // A customer's card scanned into the till's search: he is chosen (or the error shown) and true; any other
    // text, or customers switched off, false.
    bool takeCard(const QString& code);

signals:
    // A customer was chosen or the field left: the till's search takes the keys again.
    void done();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find();
    void pick(int row);
    void redraw();

    PosViewModel& m_pos;
    TillCustomer& m_customer;
    bool m_enabled = false;
    QLineEdit* m_field = nullptr;
    QListWidget* m_matches = nullptr;
    QWidget* m_chosen = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_details = nullptr;
    QToolButton* m_clear = nullptr;
};

} // namespace vildo
