#pragma once
// Screens layer: a choice of a few options shown side by side.

#include <QList>
#include <QString>

class QToolButton;
class QWidget;

namespace vildo {

// One segment of a choice; checkable, drawn checked by the theme.
QToolButton* segment(const QString& text, const QString& objectName, QWidget* parent);
// The segments side by side in a row of their own, one checked at a time.
QWidget* segmentRow(const QList<QToolButton*>& segments, QWidget* parent);

} // namespace vildo
