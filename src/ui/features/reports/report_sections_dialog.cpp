/*
 * Lets the user pick which report sections to include, with one checkbox per section and an "all"
 * box above them. m_chosen is the only state: every click edits it, then refresh re-derives every
 * box and whether Continue is enabled. The dialog starts with every section chosen.
 */
#include "ui/features/reports/report_sections_dialog.h"

#include "ui/core/app_theme.h"
#include "ui/core/decorations.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vildo {

ReportSectionsDialog::ReportSectionsDialog(const QString& title, QWidget* parent)
    : QDialog(parent), m_chosen(ReportSectionValue::all())
{
    setObjectName(QStringLiteral("reportSectionsDialog"));
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(6);
    auto* caption = new QLabel(title, this);
    AppTheme::setTextStyle(caption, AppTheme::TextStyle::Heading);
    layout->addWidget(caption);
    layout->addSpacing(6);

    m_all = new QCheckBox(QStringLiteral("Все отчёты"), this);
    m_all->setObjectName(QStringLiteral("allSections"));
    QFont bold = m_all->font();
    bold.setBold(true);
    m_all->setFont(bold);
    // clicked fires only on user action, not on setChecked, so refresh's updates never loop back
    // into toggle or toggleAll.
    connect(m_all, &QCheckBox::clicked, this, &ReportSectionsDialog::toggleAll);
    layout->addWidget(m_all);
    layout->addWidget(makeDivider(Qt::Horizontal, this));
    for (const ReportSection section : ReportSectionValue::all()) {
        auto* box = new QCheckBox(ReportSectionValue::title(section), this);
        box->setObjectName(QStringLiteral("section_") + ReportSectionValue::name(section));
        connect(box, &QCheckBox::clicked, this, [this, section](bool on) { toggle(section, on); });
        m_boxes.append({section, box});
        layout->addWidget(box);
    }
    layout->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("cancelSections"));
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_continue = new QPushButton(QStringLiteral("Продолжить"), this);
    m_continue->setObjectName(QStringLiteral("continueSections"));
    m_continue->setDefault(true);
    connect(m_continue, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_continue);
    layout->addLayout(buttons);
    refresh();
}

QCheckBox* ReportSectionsDialog::sectionBox(ReportSection section) const
{
    for (const auto& [value, box] : m_boxes) {
        if (value == section)
            return box;
    }
    // nullptr for a section that has no box.
    return nullptr;
}

void ReportSectionsDialog::toggle(ReportSection section, bool on)
{
    // Removing before appending keeps each section once and puts a re-chosen one at the end, which
    // is how chosen keeps the order of choosing.
    m_chosen.removeAll(section);
    if (on)
        m_chosen.append(section);
    refresh();
}

void ReportSectionsDialog::toggleAll(bool on)
{
    // Choosing all restores the order of ReportSectionValue::all and drops any earlier choosing
    // order.
    m_chosen = on ? ReportSectionValue::all() : QList<ReportSection>{};
    refresh();
}

void ReportSectionsDialog::refresh()
{
    // Comparing counts works because toggle never lets a section appear twice.
    m_all->setChecked(m_chosen.size() == ReportSectionValue::all().size());
    for (const auto& [section, box] : m_boxes)
        box->setChecked(m_chosen.contains(section));
    // An empty choice disables Continue, so it cannot be pressed with nothing chosen.
    m_continue->setEnabled(!m_chosen.isEmpty());
}

} // namespace vildo
