/*
 * Builds a section whose header button shows the title and toggles a body widget, with an optional
 * note under the title. Content goes into m_bodyLayout inside the body. setOpen is the single
 * place that sets the open state: it updates the stored flag, the arrow icon and the body's
 * visibility together. The constructor calls it once for the initial state, and each header click
 * calls it with the inverse state.
 */
#include "ui/features/reports/collapsible_section.h"

#include "ui/core/app_theme.h"
#include "ui/core/icons.h"
#include "ui/features/reports/report_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vildo {

CollapsibleSection::CollapsibleSection(const QString& title, const QString& subtitle, bool bold, bool open,
                                       QWidget* parent)
    : QWidget(parent), m_toggle(new QToolButton(this)), m_body(new QWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    m_toggle->setAutoRaise(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setText(title);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The bold flag chooses the heading or body text style; the title is bold in both cases.
    QFont font = AppTheme::font(bold ? AppTheme::TextStyle::Heading : AppTheme::TextStyle::Body);
    font.setBold(true);
    m_toggle->setFont(font);
    head->addWidget(m_toggle, 1);
    layout->addLayout(head);
    if (!subtitle.isEmpty()) {
        auto* sub = reports::note(subtitle, this);
        // The note is indented 34 px, while the body is indented 8 px for bold sections and 30 px
        // otherwise.
        sub->setContentsMargins(34, 0, 0, 0);
        layout->addWidget(sub);
    }

    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(bold ? 8 : 30, 0, 0, 4);
    m_bodyLayout->setSpacing(0);
    layout->addWidget(m_body);
    connect(m_toggle, &QToolButton::clicked, this, [this] { setOpen(!isOpen()); });
    // Also sets the first icon, so the header never shows without an arrow.
    setOpen(open);
}

bool CollapsibleSection::isOpen() const
{
    return m_open;
}

void CollapsibleSection::setOpen(bool open)
{
    m_open = open;
    m_toggle->setIcon(materialIcon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                   AppTheme::onSurface(), 22));
    // Hiding the body frees its space in the parent layout.
    m_body->setVisible(open);
}

} // namespace vildo
