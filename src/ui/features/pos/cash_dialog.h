#pragma once
// Screens layer: cash put into or taken out of the drawer.

#include <QDialog>

class QLabel;
class QLineEdit;
class QToolButton;

namespace vildo {

class PosViewModel;

// «Наличные в кассе»: what the drawer holds, then a collection (the default) or a deposit with its
// amount and comment. Closes on success with a message; a refusal is shown and the dialog stays.
class CashDialog : public QDialog
{
    Q_OBJECT

public:
    CashDialog(PosViewModel& pos, QWidget* messages, QWidget* parent = nullptr);

    void save();

private:
    PosViewModel& m_pos;
    QWidget* m_messages;
    QToolButton* m_collection = nullptr;
    QToolButton* m_deposit = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_note = nullptr;
};

} // namespace vildo
