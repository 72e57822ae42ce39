#pragma once
// Screens layer: what the supplier and customer cards share.

#include "core/money.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace vildo {

// A partner's card: the heading, the name, phone, INN, address and note fields, the error line and the
// «Отмена» / «Сохранить» row. The card adds its own fields and lays all of them out; saving closes it, and a
// refusal is shown in it while it stays open with what was typed.
class PartnerForm : public QDialog
{
    Q_OBJECT

public:
    // The card's look and what its shared fields start with. `kind` names its widgets: "customer" gives
    // customerDialog, customerName, customerPhone, customerInn, customer<addressName>, customerNote,
    // customerError, customerCancel and customerSave.
    struct Shape
    {
        QString kind;
        QString title;
        int width = 480;
        int spacing = 10;
        QString addressName = QStringLiteral("Address");
    };
    struct Shared
    {
        QString name;
        QString phone;
        QString inn;
        QString address;
        QString note;
    };

    // Saves through the card's own store(); closes the card when that succeeds.
    void save();

protected:
    PartnerForm(const Shape& shape, const Shared& shared, QWidget* parent);

    // The column under the heading the card lays its fields out in.
    QVBoxLayout* body() const { return m_body; }
    // A field of the card's own, named `kind` + `name`.
    QLineEdit* addField(const QString& name, const QString& text, const QString& placeholder = {});
    // An amount in roubles, empty when it is zero.
    QLineEdit* addMoneyField(const QString& name, const Money& amount);
    // Puts the error line and the buttons under the fields; the last step of the card's constructor.
    // Tab then moves through the fields in the order they are laid out.
    void finish();

    // Saves what was typed; a refusal is thrown as the sentence to show.
    virtual void store() = 0;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_inn = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_note = nullptr;

private:
    QString m_kind;
    QVBoxLayout* m_body = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace vildo
