#pragma once
// Screens layer: one line of a partner's statement, as the supplier and customer accounts list them.

#include "core/money.h"

#include <QDateTime>
#include <QString>

class QWidget;

namespace vildo {

// The date, what happened (with its reference after a dot), the signed amount and the balance after it,
// in semi-bold, `balanceWidth` wide.
QWidget* statementLine(const QDateTime& at, const QString& title, const QString& reference,
                       const QString& amount, const Money& balance, int balanceWidth, QWidget* parent);

} // namespace vildo
