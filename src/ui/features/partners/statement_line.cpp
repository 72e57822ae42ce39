/*
 * Builds one statement row as a widget of four labels: the date, the title with its reference
 * after a dot, the amount as given, and the running balance. The date, amount and balance have
 * fixed widths. When every row gets the same balanceWidth, the columns line up down the statement
 * while the title takes the rest of the width and wraps.
 */
#include "ui/features/partners/statement_line.h"

#include "core/formatters.h"
#include "ui/core/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vildo {

QWidget* statementLine(const QDateTime& at, const QString& title, const QString& reference,
                       const QString& amount, const Money& balance, int balanceWidth, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("statementLine"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 4, 0, 4);
    rowLayout->setSpacing(8);
    // Only the day is shown, as dd.MM.yyyy; the time of day is dropped.
    auto* date = new QLabel(at.date().toString(QStringLiteral("dd.MM.yyyy")), row);
    date->setObjectName(QStringLiteral("lineDate"));
    date->setFixedWidth(84);
    AppTheme::setTone(date, AppTheme::mutedTone);
    // An empty reference leaves just the title, with no trailing dot.
    auto* what = new QLabel(reference.isEmpty() ? title : title + QStringLiteral(" · ") + reference, row);
    what->setObjectName(QStringLiteral("lineTitle"));
    what->setWordWrap(true);
    // The amount arrives as text formatted by the caller, while the balance is formatted here from
    // Money.
    auto* amountLabel = new QLabel(amount, row);
    amountLabel->setObjectName(QStringLiteral("lineAmount"));
    amountLabel->setFixedWidth(90);
    amountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* running = new QLabel(moneyText(balance), row);
    running->setObjectName(QStringLiteral("lineBalance"));
    QFont semiBold = AppTheme::font(AppTheme::TextStyle::Body);
    semiBold.setWeight(QFont::DemiBold);
    running->setFont(semiBold);
    running->setFixedWidth(balanceWidth);
    running->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rowLayout->addWidget(date);
    rowLayout->addWidget(what, 1);
    rowLayout->addWidget(amountLabel);
    rowLayout->addWidget(running);
    return row;
}

} // namespace vildo
