/*
 * Creates or edits a supplier on top of PartnerForm. The base receives the shared partner fields
 * through sharedOf and owns the name, phone, INN, address and note edits; this constructor adds
 * the requisite and payment-term edits and lays everything out in a two-column grid before calling
 * finish. store, the base's override hook, gathers the edits into SupplierRequisiteFields and
 * passes them with the shared fields to the view model's save, keeping its result in m_saved.
 * Whether a supplier was given decides both the title and whether save receives an id.
 */
#include "ui/features/suppliers/supplier_dialog.h"

#include "core/formatters.h"
#include "ui/core/field_rows.h"
#include "ui/view_models/suppliers_view_model.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vildo {

namespace {

// Maps a supplier onto the base's shared fields; the INN and the address come from its requisites.
PartnerForm::Shared sharedOf(const Supplier& s)
{
    return {.name = s.name(),
            .phone = s.phone(),
            .inn = s.requisites().inn(),
            .address = s.requisites().legalAddress(),
            .note = s.note()};
}

} // namespace

SupplierDialog::SupplierDialog(SuppliersViewModel& suppliers, const std::optional<Supplier>& supplier,
                               QWidget* parent)
    : PartnerForm(
          {.kind = QStringLiteral("supplier"),
           .title = supplier ? QStringLiteral("Реквизиты поставщика") : QStringLiteral("Новый поставщик"),
           .width = 640,
           .spacing = 12,
           .addressName = QStringLiteral("LegalAddress")},
          sharedOf(supplier.value_or(Supplier())), parent),
      m_suppliers(suppliers), m_supplier(supplier)
{
    // The same fallback as for the shared fields: a new supplier's edits are filled from a default
    // Supplier's requisites.
    const SupplierRequisites r = supplier.value_or(Supplier()).requisites();
    m_name->setPlaceholderText(QStringLiteral("Как называете между собой"));
    m_fullName = addField(QStringLiteral("FullName"), r.fullName(), QStringLiteral("Пойдёт в документы"));
    m_kpp = addField(QStringLiteral("Kpp"), r.kpp());
    m_email = addField(QStringLiteral("Email"), r.email());
    m_bank = addField(QStringLiteral("Bank"), r.bankName());
    m_account = addField(QStringLiteral("BankAccount"), r.bankAccount());
    m_bik = addField(QStringLiteral("Bik"), r.bankBik());
    m_contract = addField(QStringLiteral("Contract"), r.contractNumber());
    // A term of 0 shows as empty text so the hint shows, and paymentDaysFrom turns empty text back
    // into 0.
    m_paymentDays = addField(QStringLiteral("PaymentDays"),
                             r.paymentDays() == 0 ? QString() : QString::number(r.paymentDays()),
                             QStringLiteral("Через сколько платить"));
    m_paymentDays->setInputMethodHints(Qt::ImhDigitsOnly);
    m_creditLimit = addMoneyField(QStringLiteral("CreditLimit"), r.creditLimitMoney());
    m_creditLimit->setPlaceholderText(QStringLiteral("Программа предупредит о превышении"));

    // Two columns; the long texts take the whole width. Reading order stays the fields' order.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    int row = 0;
    // Places two labelled fields in columns 0 and 1 of the current row and then advances the row;
    // a null second field leaves the right cell empty. grid and row are captured by reference, so
    // rows are numbered in call order.
    const auto pair = [&](const QString& a, QLineEdit* fa, const QString& b, QLineEdit* fb) {
        grid->addWidget(labelled(a, fa, nullptr, this), row, 0);
        if (fb)
            grid->addWidget(labelled(b, fb, nullptr, this), row, 1);
        ++row;
    };
    // The field spans both columns of its own row.
    const auto wide = [&](const QString& a, QLineEdit* fa) {
        grid->addWidget(labelled(a, fa, nullptr, this), row++, 0, 1, 2);
    };
    // These nine calls fill grid rows 0 to 8, from name and full name down to the note.
    pair(QStringLiteral("Название"), m_name, QStringLiteral("Полное наименование"), m_fullName);
    pair(QStringLiteral("ИНН"), m_inn, QStringLiteral("КПП"), m_kpp);
    wide(QStringLiteral("Юридический адрес"), m_address);
    pair(QStringLiteral("Телефон"), m_phone, QStringLiteral("Email"), m_email);
    wide(QStringLiteral("Банк"), m_bank);
    pair(QStringLiteral("Расчётный счёт"), m_account, QStringLiteral("БИК"), m_bik);
    pair(QStringLiteral("Договор №"), m_contract, QStringLiteral("Отсрочка, дней"), m_paymentDays);
    wide(QStringLiteral("Лимит задолженности, ₽"), m_creditLimit);
    wide(QStringLiteral("Заметка"), m_note);
    body()->addLayout(grid);
    finish();
}

int SupplierDialog::paymentDaysFrom(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are trimmed, so " 30 " gives 30, while "30д" or empty text gives 0.
    const int days = text.trimmed().toInt(&ok);
    return ok ? days : 0;
}

void SupplierDialog::store()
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
    // The visible edits overwrite the fields; those kept above stay untouched.
    fields.fullName = m_fullName->text();
    fields.inn = m_inn->text();
    fields.kpp = m_kpp->text();
    fields.legalAddress = m_address->text();
    fields.email = m_email->text();
    fields.bankName = m_bank->text();
    fields.bankAccount = m_account->text();
    fields.bankBik = m_bik->text();
    fields.contractNumber = m_contract->text();
    fields.paymentDays = paymentDaysFrom(m_paymentDays->text());
    fields.creditLimit = moneyFrom(m_creditLimit->text());
    // An existing supplier passes its id and a new one passes none. The result is stored as
    // returned, and nothing here catches an exception from save.
    m_saved = m_suppliers.save(m_supplier ? std::optional<qint64>(m_supplier->id()) : std::nullopt,
                               m_name->text(), m_note->text(), m_phone->text(), SupplierRequisites(fields));
}

} // namespace vildo
