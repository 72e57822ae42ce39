/*
 * Builds the dialog where the owner picks a business form, a tax regime and whether there are
 * employees, starting from the profile the taxes view model holds. Each button group registers its
 * buttons under the int value of the matching enum, so save turns checkedId straight back into
 * BusinessForm and TaxRegime. The constructor checks one button in each group before the dialog is
 * shown, and save depends on that. If saveProfile throws, the error is shown and the dialog stays
 * open. Only a successful save accepts it.
 */
#include "ui/features/taxes/tax_profile_dialog.h"

#include "ui/core/app_theme.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/taxes_view_model.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <tuple>

namespace vildo {

namespace {

// A muted, word-wrapped caption for the controls above it. The 26-pixel left margin sets it in
// from the start of those controls.
QLabel* hint(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setContentsMargins(26, 0, 0, 0);
    AppTheme::setTextStyle(label, AppTheme::TextStyle::Label);
    AppTheme::setTone(label, AppTheme::mutedTone);
    return label;
}

} // namespace

TaxProfileDialog::TaxProfileDialog(TaxesViewModel& taxes, QWidget* parent) : QDialog(parent), m_taxes(taxes)
{
    setObjectName(QStringLiteral("taxProfileDialog"));
    setWindowTitle(QStringLiteral("Налоговый режим"));
    setFixedWidth(440);
    const TaxProfile stored = m_taxes.profile();

    // The group keeps the two segments mutually exclusive, so exactly one form stays checked. A
    // segment's id is int(BusinessForm), which is how save reads the choice back.
    m_form = new QButtonGroup(this);
    auto* forms = new QHBoxLayout;
    forms->setSpacing(0);
    for (const auto& [text, name, form] :
         {std::tuple{QStringLiteral("ИП"), QStringLiteral("formIp"), BusinessForm::ip},
          std::tuple{QStringLiteral("ООО"), QStringLiteral("formOoo"), BusinessForm::ooo}}) {
        auto* segment = new QPushButton(text);
        segment->setObjectName(name);
        segment->setCheckable(true);
        segment->setFlat(true);
        m_form->addButton(segment, int(form));
        forms->addWidget(segment, 1);
    }
    // Looks the segment up by the stored form's id. The stored form must therefore be one of the
    // two forms registered above.
    m_form->button(int(stored.businessForm))->setChecked(true);

    m_regime = new QButtonGroup(this);
    auto* regimes = new QVBoxLayout;
    regimes->setSpacing(6);
    for (const auto& [text, name, regime] :
         {std::tuple{QStringLiteral("Патент (ПСН)"), QStringLiteral("regimePsn"), TaxRegime::psn},
          std::tuple{QStringLiteral("УСН «Доходы»"), QStringLiteral("regimeUsnIncome"), TaxRegime::usnIncome},
          std::tuple{QStringLiteral("УСН «Доходы минус расходы»"), QStringLiteral("regimeUsnIncomeExpense"),
                     TaxRegime::usnIncomeExpense}}) {
        auto* choice = new QRadioButton(text);
        choice->setObjectName(name);
        m_regime->addButton(choice, int(regime));
        regimes->addWidget(choice);
    }
    regimes->addWidget(
        hint(QStringLiteral("Книга учёта доходов и расходов с товарами, оплаченными поставщикам")));
    // TaxRegime::none has no radio button, so a profile with no regime yet shows УСН «Доходы»
    // checked. Pressing "Сохранить" without touching it then stores usnIncome, because checkedId
    // returns that button's id.
    const TaxRegime start = stored.taxRegime == TaxRegime::none ? TaxRegime::usnIncome : stored.taxRegime;
    m_regime->button(int(start))->setChecked(true);

    m_employees = new QCheckBox(QStringLiteral("Есть работники"));
    m_employees->setObjectName(QStringLiteral("hasEmployees"));
    m_employees->setChecked(stored.hasEmployees);

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("cancelProfile"));
    cancel->setFlat(true);
    auto* save = new QPushButton(QStringLiteral("Сохранить"));
    save->setObjectName(QStringLiteral("saveProfile"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &TaxProfileDialog::save);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addLayout(forms);
    layout->addLayout(regimes);
    layout->addWidget(m_employees);
    layout->addWidget(hint(QStringLiteral("Влияет на уменьшение налога на взносы")));
    layout->addLayout(buttons);
}

// Reads the three controls and passes them to the view model in the order form, employees, regime.
// On an exception the message goes through showError and return skips accept(), so the owner can
// change the choice and try again.
void TaxProfileDialog::save()
{
    try {
        m_taxes.saveProfile(BusinessForm(m_form->checkedId()), m_employees->isChecked(),
                            TaxRegime(m_regime->checkedId()));
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    accept();
}

} // namespace vildo
