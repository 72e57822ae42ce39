#pragma once
// Screens layer: closing the shift with a blind count.

#include "domain/models/shift_report.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vildo {

class PosViewModel;
class SessionViewModel;

// «Закрытие смены». The count is blind: the shift's figures add up to what the program expects, so
// they stay hidden with the expected amount until a failed close reveals them, or "Показать ожидаемое",
// which only those who may know the drawer's total have. Until then the cashier sees only the count
// field, the comment and the note.
class CloseShiftDialog : public QDialog
{
    Q_OBJECT

public:
    CloseShiftDialog(SessionViewModel& session, PosViewModel& pos, QWidget* messages,
                     QWidget* parent = nullptr);

    bool revealed() const { return m_revealed; }
    void reveal();
    void closeShift();

private:
    void recompute();

    SessionViewModel& m_session;
    QWidget* m_messages;
    std::optional<ShiftReport> m_report;
    bool m_revealed = false;
    QWidget* m_figures = nullptr;
    QWidget* m_expected = nullptr;
    QLabel* m_differenceCaption = nullptr;
    QLabel* m_difference = nullptr;
    QLineEdit* m_counted = nullptr;
    QLineEdit* m_comment = nullptr;
    QPushButton* m_reveal = nullptr;
};

} // namespace vildo
