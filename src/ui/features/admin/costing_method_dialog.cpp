/*
 * Offers a choice between average and FIFO costing as two radio buttons, each with an indented
 * note. It starts with the method the administration view model reports and hands the checked one
 * back to it on save. The dialog closes only once the view model takes the new method; an error
 * keeps it open.
 */
#include "ui/features/admin/costing_method_dialog.h"

#include "ui/core/app_theme.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/administration_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vildo {

CostingMethodDialog::CostingMethodDialog(AdministrationViewModel& admin, QWidget* parent)
    : QDialog(parent), m_admin(admin), m_average(new QRadioButton(QStringLiteral("Средневзвешенная"))),
      m_fifo(new QRadioButton(QStringLiteral("ФИФО (первым пришёл — первым ушёл)")))
{
    setObjectName(QStringLiteral("costingDialog"));
    setWindowTitle(QStringLiteral("Расчёт себестоимости"));
    setFixedWidth(520);
    m_average->setObjectName(QStringLiteral("costingAverage"));
    m_fifo->setObjectName(QStringLiteral("costingFifo"));
    (m_admin.costingMethod() == CostingMethod::fifo ? m_fifo : m_average)->setChecked(true);

    // Wrapped labels do not tell a dialog their height: each gets the height its width needs.
    constexpr int textWidth = 520 - 48;
    // Each note label gets a fixed width and a minimum height taken from heightForWidth at that
    // width. With the dialog's 520 px and its 24 px side margins, textWidth is 472: a note
    // indented 26 px is 446 px wide, and the closing paragraph with indent 0 takes the full 472.
    const auto paragraph = [this](const QString& text, int indent) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        label->setFixedWidth(textWidth - indent);
        label->setMinimumHeight(label->heightForWidth(textWidth - indent));
        AppTheme::setTone(label, AppTheme::mutedTone);
        return label;
    };
    auto* title = new QLabel(windowTitle());
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);
    // "Отмена" before "Сохранить" on every platform, as in the program's other dialogs.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setFlat(true);
    auto* save = new QPushButton(QStringLiteral("Сохранить"));
    save->setObjectName(QStringLiteral("saveCosting"));
    save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &CostingMethodDialog::save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(6);
    layout->addWidget(title);
    layout->addSpacing(6);
    const int indent = 26; // under the choice's text, past its round mark
    // Both radio buttons end up as children of the same dialog with no button group, so Qt's
    // automatic exclusivity for radio buttons keeps one of them checked at a time.
    for (auto [choice, note] :
         {std::pair{m_average,
                    QStringLiteral("Все партии усредняются — проще и устойчивее к скачкам закупочных цен")},
          std::pair{m_fifo,
                    QStringLiteral("Списывается то, что пришло раньше — точнее отражает движение товара")}}) {
        layout->addWidget(choice);
        auto* row = new QHBoxLayout;
        row->addSpacing(indent);
        row->addWidget(paragraph(note, indent));
        layout->addLayout(row);
        layout->addSpacing(6);
    }
    layout->addWidget(paragraph(
        QStringLiteral(
            "Метод влияет на прибыль в отчётах. Уже проведённые продажи сохраняют свою себестоимость — "
            "менять их задним числом программа не будет. Способ учёта закрепляется в учётной политике, "
            "согласуйте его с бухгалтером."),
        0));
    layout->addSpacing(6);
    layout->addLayout(buttons);
}

void CostingMethodDialog::save()
{
    try {
        // Only m_fifo is read: whenever it is unchecked, average is saved.
        m_admin.setCostingMethod(m_fifo->isChecked() ? CostingMethod::fifo : CostingMethod::average);
    } catch (const std::exception& error) {
        // On a failure the dialog stays open with the error shown, so the choice can be kept or
        // changed; accept is reached only after the view model took the method.
        showError(this, error);
        return;
    }
    accept();
}

} // namespace vildo
