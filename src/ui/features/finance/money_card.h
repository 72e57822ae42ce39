#pragma once
// Screens layer: the pieces the money and taxes pages build their cards from.

#include "core/money.h"

#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace vildo::MoneyCard {

// A card (QFrame with card=true) with the object name and its column of rows.
QFrame* make(const QString& name, QVBoxLayout*& body);
// A heading at the left, with an optional control at the right.
QHBoxLayout* heading(const QString& title, QWidget* trailing = nullptr);
// A label at the left and a value at the right; the value label carries valueName and is returned.
QLabel* line(QVBoxLayout* body, const QString& label, const QString& value, const QString& valueName,
             bool bold = false);
// An amount with the rouble sign, in the error colour when negative.
QLabel* amountLine(QVBoxLayout* body, const QString& label, Money amount, const QString& valueName,
                   bool bold = false);
// Small wrapped text in the given tone (nullptr: the ordinary text colour).
QLabel* note(const QString& text, const char* tone = nullptr, const QString& name = {});

} // namespace vildo::MoneyCard
