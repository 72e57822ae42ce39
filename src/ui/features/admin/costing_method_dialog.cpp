#include "ui/features/admin/costing_method_dialog.h"

#include "ui/core/app_theme.h"
#include "ui/core/widgets.h"
#include "ui/view_models/administration_view_model.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vildo {

CostingMethodDialog::CostingMethodDialog(AdministrationViewModel& admin, QWidget* parent)
    : QDialog(parent), m_admin(admin),
      m_average(new QRadioButton(QStringLiteral("Средняя — по средней цене всего, что на складе"))),
      m_fifo(new QRadioButton(QStringLiteral("ФИФО — по ценам партий, начиная с самой старой")))
{
    setObjectName(QStringLiteral("costingDialog"));
    setWindowTitle(QStringLiteral("Себестоимость"));
    setMinimumWidth(460);
    m_average->setObjectName(QStringLiteral("costingAverage"));
    m_fifo->setObjectName(QStringLiteral("costingFifo"));
    (m_admin.costingMethod() == CostingMethod::fifo ? m_fifo : m_average)->setChecked(true);

    auto* title = new QLabel(windowTitle());
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);
    auto* note = new QLabel(QStringLiteral(
        "Способ действует на продажи и списания после сохранения; прошлые остаются как были."));
    note->setWordWrap(true);
    AppTheme::setTone(note, AppTheme::mutedTone);
    auto* buttons = new QDialogButtonBox;
    auto* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setFlat(true);
    auto* save = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("saveCosting"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &CostingMethodDialog::save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(title);
    layout->addWidget(m_average);
    layout->addWidget(m_fifo);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

void CostingMethodDialog::save()
{
    try {
        m_admin.setCostingMethod(m_fifo->isChecked() ? CostingMethod::fifo : CostingMethod::average);
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    accept();
}

} // namespace vildo
