/*
 * Builds the parts of a money card: a framed column, a heading row, label-and-value rows and
 * wrapped notes. make hands back the column through its reference parameter. line and amountLine
 * add a row to that column and return the value label, so it can be found by name or recoloured.
 * heading and note return their pieces unattached for the caller to place.
 */
#include "ui/features/finance/money_card.h"

#include "core/formatters.h"
#include "ui/core/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vildo::MoneyCard {

QFrame* make(const QString& name, QVBoxLayout*& body)
{
    auto* frame = new QFrame;
    frame->setObjectName(name);
    frame->setProperty("card", true);
    // body is only written here, never read, so the caller's pointer need not be set beforehand;
    // the frame owns the layout.
    body = new QVBoxLayout(frame);
    body->setContentsMargins(20, 16, 20, 16);
    body->setSpacing(8);
    return frame;
}

QHBoxLayout* heading(const QString& title, QWidget* trailing)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(title);
    label->setWordWrap(true);
    AppTheme::setTextStyle(label, AppTheme::TextStyle::Heading);
    row->addWidget(label, 1);
    // With no trailing control, the title alone fills the row through its stretch of 1.
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

QLabel* line(QVBoxLayout* body, const QString& label, const QString& value, const QString& valueName,
             bool bold)
{
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(label);
    caption->setWordWrap(true);
    auto* shown = new QLabel(value);
    shown->setObjectName(valueName);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Both labels take the caption's font with bold on, so the value keeps the caption's face and
    // size.
    if (bold) {
        QFont font = caption->font();
        font.setBold(true);
        caption->setFont(font);
        shown->setFont(font);
    }
    row->addWidget(caption, 1);
    row->addWidget(shown);
    body->addLayout(row);
    return shown;
}

QLabel* amountLine(QVBoxLayout* body, const QString& label, Money amount, const QString& valueName, bool bold)
{
    QLabel* value = line(body, label, moneyText(amount), valueName, bold);
    // Only a negative minor count turns the value to the error tone; zero and positive amounts
    // keep the ordinary colour.
    if (amount.minor() < 0)
        AppTheme::setTone(value, AppTheme::errorTone);
    return value;
}

QLabel* note(const QString& text, const char* tone, const QString& name)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (!name.isEmpty())
        label->setObjectName(name);
    AppTheme::setTextStyle(label, AppTheme::TextStyle::Label);
    if (tone)
        AppTheme::setTone(label, tone);
    return label;
}

} // namespace vildo::MoneyCard
