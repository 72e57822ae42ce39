#pragma once
// Screens layer: asking why an expense is deleted.

#include <QDialog>

class QLineEdit;

namespace vildo {

// «Удалить расход?» with the expense's category and amount and a reason field; accepted by "Удалить".
// The reason is checked by whoever deletes.
class DeleteExpenseDialog : public QDialog
{
    Q_OBJECT

public:
    DeleteExpenseDialog(const QString& summary, QWidget* parent = nullptr);

    QString reason() const;

private:
    QLineEdit* m_reason;
};

} // namespace vildo
