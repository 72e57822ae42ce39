/*
 * Builds a segmented choice: segment() makes checkable text-only tool buttons, and segmentRow()
 * lays them side by side and joins them in an exclusive QButtonGroup owned by the row.
 */
#include "ui/core/choice_segments.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace vildo {

QToolButton* segment(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Expanding horizontally, so the segments share the row's width.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(36);
    return button;
}

QWidget* segmentRow(const QList<QToolButton*>& segments, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The group is a child of the row and is deleted with it; exclusive means checking one
    // unchecks the rest, but none is checked until the caller checks one.
    auto* group = new QButtonGroup(row);
    group->setExclusive(true);
    for (QToolButton* button : segments) {
        group->addButton(button);
        layout->addWidget(button);
    }
    return row;
}

} // namespace vildo
