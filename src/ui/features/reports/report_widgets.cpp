/*
 * Free builder functions shared by the report screens; each returns a new widget owned by the
 * given parent. card hands back its inner column through an out reference. listLine joins a
 * leading widget, a title with an optional subtitle and a right-hand text into one row. dateText
 * formats both dates and moments as day.month.year.
 */
#include "ui/features/reports/report_widgets.h"

#include "ui/core/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace vildo::reports {

QFrame* card(QWidget* parent, QVBoxLayout*& layout, const QString& objectName)
{
    auto* frame = new QFrame(parent);
    frame->setProperty("card", true);
    // An empty name leaves the frame's object name unset.
    if (!objectName.isEmpty())
        frame->setObjectName(objectName);
    layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(8);
    return frame;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    AppTheme::setTextStyle(label, AppTheme::TextStyle::Heading);
    return label;
}

QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppTheme::setTextStyle(label, AppTheme::TextStyle::Label);
    AppTheme::setTone(label, AppTheme::mutedTone);
    return label;
}

QWidget* listLine(QWidget* leading, const QString& title, const QString& subtitle, const QString& rightText,
                  QWidget* parent, QLabel** right, bool boldRight)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    if (leading) {
        // The leading widget is reparented into the line, so callers may create it without a
        // parent.
        leading->setParent(line);
        row->addWidget(leading, 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* titleLabel = new QLabel(title, line);
    titleLabel->setObjectName(QStringLiteral("lineTitle"));
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    // Without a subtitle no second label is added, so no empty label takes space under the title.
    if (!subtitle.isEmpty()) {
        auto* sub = note(subtitle, line);
        sub->setObjectName(QStringLiteral("lineSubtitle"));
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    auto* rightLabel = new QLabel(rightText, line);
    rightLabel->setObjectName(QStringLiteral("lineRight"));
    rightLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (boldRight) {
        QFont bold = rightLabel->font();
        bold.setBold(true);
        rightLabel->setFont(bold);
    }
    row->addWidget(rightLabel, 0, Qt::AlignVCenter);
    // right may be null when the caller has no need for the label.
    if (right)
        *right = rightLabel;
    return line;
}

QString dateText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("dd.MM.yyyy"));
}

QString dateText(const QDate& day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace vildo::reports
