#pragma once
// Screens layer: the pieces the settings page's cards are built of.

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vildo::settings {

// Makes `frame` a card with a heading (an icon, the title, an optional widget at its end); returns the
// layout the card's content goes into.
QVBoxLayout* makeCard(QFrame* frame, const QString& name, const QString& title, const QString& icon,
                      QWidget* trailing = nullptr);
// A new card.
QFrame* card(const QString& name, const QString& title, const QString& icon, QVBoxLayout*& body,
             QWidget* trailing = nullptr);
// Greyed, wrapping text.
QLabel* muted(const QString& text);
// The field under its caption.
QWidget* labelled(const QString& caption, QWidget* field);
QPushButton* button(const QString& text, const QString& name, bool flat = false);

} // namespace vildo::settings
