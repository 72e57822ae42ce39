#pragma once
// Screens layer: the pieces the dashboard and the reports page build their cards from.

#include <QColor>
#include <QDateTime>
#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace vildo::reports {

inline QColor amber()
{
    return QColor(0xD9, 0x77, 0x06);
}

// A flat card of the theme with its own column; the column is returned through `layout`.
QFrame* card(QWidget* parent, QVBoxLayout*& layout, const QString& objectName = {});
QLabel* heading(const QString& text, QWidget* parent);
// Muted, wrapped secondary text.
QLabel* note(const QString& text, QWidget* parent);

// One line of a list: an optional leading widget, a title over an optional muted subtitle, and a text at
// the right. The right text is bold unless told otherwise; its label is returned through `right`.
QWidget* listLine(QWidget* leading, const QString& title, const QString& subtitle, const QString& rightText,
                  QWidget* parent, QLabel** right = nullptr, bool boldRight = true);

// "dd.MM.yyyy".
QString dateText(const QDateTime& moment);
QString dateText(const QDate& day);

} // namespace vildo::reports
