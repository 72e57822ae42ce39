/*
 * Builds a themed frame for one figure: a tinted icon badge on the left and, beside it, a column
 * with a muted label over a title-styled value. The label is fixed at construction, while the
 * value starts empty and is set and read back through setValue and value.
 */
#include "ui/features/reports/metric_card.h"

#include "ui/core/app_theme.h"
#include "ui/features/reports/badge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vildo {

MetricCard::MetricCard(const QString& icon, const QString& label, const QString& objectName, QWidget* parent)
    : QFrame(parent), m_label(new QLabel(label, this)), m_value(new QLabel(this))
{
    setObjectName(objectName);
    setProperty("card", true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 12, 18, 12);
    row->setSpacing(14);
    QColor tint = AppTheme::primary();
    // The badge ground is the primary colour at 12 % opacity, behind the icon drawn in full
    // primary.
    tint.setAlphaF(0.12);
    row->addWidget(Badge::icon(icon, AppTheme::primary(), tint, 44, 12, this), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch();
    AppTheme::setTextStyle(m_label, AppTheme::TextStyle::Label);
    AppTheme::setTone(m_label, AppTheme::mutedTone);
    texts->addWidget(m_label);
    m_value->setObjectName(objectName + QStringLiteral("Value"));
    AppTheme::setTextStyle(m_value, AppTheme::TextStyle::Title);
    texts->addWidget(m_value);
    texts->addStretch();
    row->addLayout(texts, 1);
    // 76 is also the lowest height MetricGrid::cardHeight gives a card.
    setMinimumHeight(76);
}

void MetricCard::setValue(const QString& value)
{
    m_value->setText(value);
    m_value->setToolTip(value);
}

QString MetricCard::value() const
{
    return m_value->text();
}

QString MetricCard::label() const
{
    return m_label->text();
}

} // namespace vildo
