/*
 * Base dialog for partner cards. The constructor makes the heading and the five shared fields. A
 * subclass then adds and lays out its own fields and calls finish, which appends the error line
 * and buttons and fixes the Tab order. Save runs the subclass's store: a thrown exception is shown
 * in the error line with the dialog left open, otherwise the dialog is accepted. Every named
 * widget's name starts with the kind, so each card's widgets stay distinct.
 */
#include "ui/features/partners/partner_form.h"

#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/error_line.h"
#include "ui/core/money_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo {

namespace {

// The widgets Tab stops at, in the order the layout shows them.
void collectFocusable(const QLayout* layout, QList<QWidget*>& found)
{
    // Walks depth first. Nested layouts, and containers that take no Tab focus, are searched in
    // place, so the list follows the on-screen order rather than the order the widgets were made.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (const QLayout* inner = item->layout())
            collectFocusable(inner, found);
        else if (QWidget* widget = item->widget()) {
            if (widget->focusPolicy() & Qt::TabFocus)
                found.append(widget);
            else if (widget->layout())
                collectFocusable(widget->layout(), found);
        }
    }
}

} // namespace

PartnerForm::PartnerForm(const Shape& shape, const Shared& shared, QWidget* parent)
    : QDialog(parent), m_kind(shape.kind)
{
    setObjectName(m_kind + QStringLiteral("Dialog"));
    setWindowTitle(shape.title);
    setModal(true);
    setFixedWidth(shape.width);
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(24, 20, 24, 20);
    m_body->setSpacing(shape.spacing);
    auto* heading = new QLabel(shape.title, this);
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    m_body->addWidget(heading);

    // The fields are made here but not added to any layout; the subclass places them where its
    // card wants them.
    m_name = addField(QStringLiteral("Name"), shared.name);
    m_phone = addField(QStringLiteral("Phone"), shared.phone);
    m_inn = addField(QStringLiteral("Inn"), shared.inn);
    m_address = addField(shape.addressName, shared.address);
    m_note = addField(QStringLiteral("Note"), shared.note);
}

QLineEdit* PartnerForm::addField(const QString& name, const QString& text, const QString& placeholder)
{
    auto* field = new QLineEdit(text, this);
    field->setObjectName(m_kind + name);
    field->setPlaceholderText(placeholder);
    return field;
}

QLineEdit* PartnerForm::addMoneyField(const QString& name, const Money& amount)
{
    QLineEdit* field = amountField(m_kind + name, this);
    // A zero amount leaves the field blank rather than showing a formatted zero.
    if (amount != Money::zero())
        field->setText(amount.format());
    return field;
}

void PartnerForm::finish()
{
    m_error = errorLabel(m_kind + QStringLiteral("Error"), this);
    m_body->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = textButton(QStringLiteral("Отмена"), m_kind + QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* saveButton = filledButton(QStringLiteral("Сохранить"), QStringLiteral("save"),
                                    m_kind + QStringLiteral("Save"), this);
    connect(saveButton, &QPushButton::clicked, this, &PartnerForm::save);
    buttons->addWidget(saveButton);
    m_body->addLayout(buttons);

    // The shared fields were made first; Tab follows the card's own order of the fields instead.
    QList<QWidget*> order;
    collectFocusable(m_body, order);
    // Chains each widget to the next, so for A, B and C the order is A→B, then B→C; a list of one
    // or none sets nothing.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Focus starts on the name whatever the card put above it.
    m_name->setFocus();
}

void PartnerForm::save()
{
    // store signals a refusal by throwing; the typed values stay in the fields and the message
    // goes to the error line.
    try {
        store();
    } catch (const std::exception& error) {
        showRefusal(m_error, error);
        return;
    }
    accept();
}

} // namespace vildo
