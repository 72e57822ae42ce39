/*
 * Small builders shared by the settings cards. makeCard turns a frame into a card with a heading
 * row and returns the layout for its content. card makes a new frame and hands its body back
 * through a reference. muted, labelled and button make the common text, caption and button pieces.
 */
#include "ui/features/settings/settings_parts.h"

#include "ui/core/app_theme.h"
#include "ui/core/icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo::settings {

QVBoxLayout* makeCard(QFrame* frame, const QString& name, const QString& title, const QString& icon,
                      QWidget* trailing)
{
    frame->setObjectName(name);
    frame->setProperty("card", true);
    auto* body = new QVBoxLayout(frame);
    body->setContentsMargins(20, 16, 20, 16);
    body->setSpacing(8);
    auto* head = new QHBoxLayout;
    // An empty icon name leaves the glyph out, so the title starts the heading row.
    if (!icon.isEmpty()) {
        auto* glyph = new QLabel;
        glyph->setPixmap(materialIcon(icon, AppTheme::primary()).pixmap(22, 22));
        head->addWidget(glyph);
    }
    auto* label = new QLabel(title);
    AppTheme::setTextStyle(label, AppTheme::TextStyle::Heading);
    // The title takes stretch 1, which pushes any trailing widget to the right edge.
    head->addWidget(label, 1);
    if (trailing)
        head->addWidget(trailing);
    body->addLayout(head);
    return body;
}

QFrame* card(const QString& name, const QString& title, const QString& icon, QVBoxLayout*& body,
             QWidget* trailing)
{
    auto* frame = new QFrame;
    // The caller's body pointer is set to the new card's content layout.
    body = makeCard(frame, name, title, icon, trailing);
    return frame;
}

QLabel* muted(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    AppTheme::setTone(label, AppTheme::mutedTone);
    return label;
}

// The caption sits above the field with a 2-pixel gap. Adding the field to the layout reparents it
// into the new box.
QWidget* labelled(const QString& caption, QWidget* field)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(caption);
    AppTheme::setTextStyle(label, AppTheme::TextStyle::Label);
    layout->addWidget(label);
    layout->addWidget(field);
    return box;
}

QPushButton* button(const QString& text, const QString& name, bool flat)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setFlat(flat);
    return b;
}

} // namespace vildo::settings
