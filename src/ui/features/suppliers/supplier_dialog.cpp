#include "ui/features/suppliers/supplier_dialog.h"

#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/features/pos/pos_widgets.h"
#include "ui/view_models/suppliers_view_model.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo {

SupplierDialog::SupplierDialog(SuppliersViewModel& suppliers, const std::optional<Supplier>& supplier,
                               QWidget* parent)
    : QDialog(parent), m_suppliers(suppliers), m_supplier(supplier)
{
    setObjectName(QStringLiteral("supplierDialog"));
    const QString title =
        supplier ? QStringLiteral("Реквизиты поставщика") : QStringLiteral("Новый поставщик");
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(640);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* heading = new QLabel(title, this);
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    layout->addWidget(heading);

    const Supplier s = supplier.value_or(Supplier());
    const SupplierRequisites& r = s.requisites();
    m_name = addField(QStringLiteral("supplierName"), s.name(), QStringLiteral("Как называете между собой"));
    m_fullName =
        addField(QStringLiteral("supplierFullName"), r.fullName(), QStringLiteral("Пойдёт в документы"));
    m_inn = addField(QStringLiteral("supplierInn"), r.inn(), {});
    m_kpp = addField(QStringLiteral("supplierKpp"), r.kpp(), {});
    m_legalAddress = addField(QStringLiteral("supplierLegalAddress"), r.legalAddress(), {});
    m_phone = addField(QStringLiteral("supplierPhone"), s.phone(), {});
    m_email = addField(QStringLiteral("supplierEmail"), r.email(), {});
    m_bank = addField(QStringLiteral("supplierBank"), r.bankName(), {});
    m_account = addField(QStringLiteral("supplierBankAccount"), r.bankAccount(), {});
    m_bik = addField(QStringLiteral("supplierBik"), r.bankBik(), {});
    m_contract = addField(QStringLiteral("supplierContract"), r.contractNumber(), {});
    m_paymentDays = addField(QStringLiteral("supplierPaymentDays"),
                             r.paymentDays() == 0 ? QString() : QString::number(r.paymentDays()),
                             QStringLiteral("Через сколько платить"));
    m_paymentDays->setInputMethodHints(Qt::ImhDigitsOnly);
    m_creditLimit = pos::amountField(QStringLiteral("supplierCreditLimit"), this);
    m_creditLimit->setPlaceholderText(QStringLiteral("Программа предупредит о превышении"));
    if (r.creditLimitMoney() != Money::zero())
        m_creditLimit->setText(r.creditLimitMoney().format());
    m_note = addField(QStringLiteral("supplierNote"), s.note(), {});

    // Two columns; the long texts take the whole width. Reading order stays the fields' order.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    int row = 0;
    const auto pair = [&](const QString& a, QLineEdit* fa, const QString& b, QLineEdit* fb) {
        grid->addWidget(pos::labelled(a, fa, nullptr, this), row, 0);
        if (fb)
            grid->addWidget(pos::labelled(b, fb, nullptr, this), row, 1);
        ++row;
    };
    const auto wide = [&](const QString& a, QLineEdit* fa) {
        grid->addWidget(pos::labelled(a, fa, nullptr, this), row++, 0, 1, 2);
    };
    pair(QStringLiteral("Название"), m_name, QStringLiteral("Полное наименование"), m_fullName);
    pair(QStringLiteral("ИНН"), m_inn, QStringLiteral("КПП"), m_kpp);
    wide(QStringLiteral("Юридический адрес"), m_legalAddress);
    pair(QStringLiteral("Телефон"), m_phone, QStringLiteral("Email"), m_email);
    wide(QStringLiteral("Банк"), m_bank);
    pair(QStringLiteral("Расчётный счёт"), m_account, QStringLiteral("БИК"), m_bik);
    pair(QStringLiteral("Договор №"), m_contract, QStringLiteral("Отсрочка, дней"), m_paymentDays);
    wide(QStringLiteral("Лимит задолженности, ₽"), m_creditLimit);
    wide(QStringLiteral("Заметка"), m_note);
    layout->addLayout(grid);

    m_error = pos::errorLabel(QStringLiteral("supplierError"), this);
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = pos::textButton(QStringLiteral("Отмена"), QStringLiteral("supplierCancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* saveButton = pos::filledButton(QStringLiteral("Сохранить"), QStringLiteral("save"),
                                         QStringLiteral("supplierSave"), this);
    connect(saveButton, &QPushButton::clicked, this, &SupplierDialog::save);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);
    m_name->setFocus();
}

QLineEdit* SupplierDialog::addField(const QString& objectName, const QString& text, const QString& hint)
{
    auto* field = new QLineEdit(text, this);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    return field;
}

int SupplierDialog::paymentDaysFrom(const QString& text)
{
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    return ok ? days : 0;
}

void SupplierDialog::save()
{
    SupplierRequisiteFields fields;
    // The dialog has no fields for these; an edit keeps what the supplier already has.
    if (m_supplier) {
        const SupplierRequisites& kept = m_supplier->requisites();
        fields.ogrn = kept.ogrn();
        fields.actualAddress = kept.actualAddress();
        fields.correspondentAccount = kept.correspondentAccount();
        fields.contactPerson = kept.contactPerson();
        fields.contractDate = kept.contractDate();
    }
    fields.fullName = m_fullName->text();
    fields.inn = m_inn->text();
    fields.kpp = m_kpp->text();
    fields.legalAddress = m_legalAddress->text();
    fields.email = m_email->text();
    fields.bankName = m_bank->text();
    fields.bankAccount = m_account->text();
    fields.bankBik = m_bik->text();
    fields.contractNumber = m_contract->text();
    fields.paymentDays = paymentDaysFrom(m_paymentDays->text());
    fields.creditLimit = moneyFrom(m_creditLimit->text());
    try {
        m_saved =
            m_suppliers.save(m_supplier ? std::optional<qint64>(m_supplier->id()) : std::nullopt,
                             m_name->text(), m_note->text(), m_phone->text(), SupplierRequisites(fields));
    } catch (const std::exception& error) {
        m_error->setText(QString::fromUtf8(error.what()));
        m_error->show();
        return;
    }
    accept();
}

} // namespace vildo
