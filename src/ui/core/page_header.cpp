/*
 * Builds a page's title block and, when actions are given, a flow of action widgets beside it in
 * one box layout. Each resize reruns placeActions. It turns the box top-to-bottom when the width
 * cannot hold the title's share, the spacing and all actions on one row, and back again when it
 * can. The flow layout then wraps the actions within whatever width they get.
 */
#include "ui/core/page_header.h"

#include "ui/core/app_theme.h"
#include "ui/core/flow_layout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

namespace vildo {

PageHeader::PageHeader(const QString& title, const QString& subtitle, const QList<QWidget*>& actions,
                       QWidget* parent)
    : QWidget(parent), m_title(new QLabel(title)), m_subtitle(new QLabel)
{
    setObjectName(QStringLiteral("pageHeader"));

    m_title->setObjectName(QStringLiteral("pageTitle"));
    AppTheme::setTextStyle(m_title, AppTheme::TextStyle::Title);
    m_title->setWordWrap(true);

    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_subtitle->setWordWrap(true);
    AppTheme::setTone(m_subtitle, AppTheme::mutedTone);
    // Goes through setSubtitle so an empty subtitle starts hidden.
    setSubtitle(subtitle);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);

    m_row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(16);
    m_row->addLayout(texts, 1);
    if (!actions.isEmpty()) {
        m_actions = new QWidget(this);
        m_actions->setObjectName(QStringLiteral("pageActions"));
        m_flow = new FlowLayout(m_actions, 8);
        for (QWidget* action : actions) {
            if (action)
                m_flow->addWidget(action);
        }
        m_row->addWidget(m_actions, 0, Qt::AlignVCenter);
    }
}

void PageHeader::setTitle(const QString& title)
{
    m_title->setText(title);
}

void PageHeader::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

bool PageHeader::actionsBelow() const
{
    return m_row->direction() == QBoxLayout::TopToBottom;
}

void PageHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeActions(event->size().width());
}

void PageHeader::placeActions(int width)
{
    if (!m_actions)
        return;
    // The title keeps its whole width, or at least 240 px, before the actions give way; it depends on
    // the width alone, so moving the actions cannot make the decision flip back.
    const int titleWidth = std::min(240, m_title->fontMetrics().horizontalAdvance(m_title->text()) + 4);
    const bool below = width < titleWidth + m_row->spacing() + m_flow->singleRowWidth();
    // Nothing changes when the direction already matches, so repeated resizes do not re-lay the
    // box.
    if (below == actionsBelow())
        return;
    m_row->setDirection(below ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Below the title the gap is tighter, 8 instead of 16, and the actions sit at the left rather
    // than centred vertically.
    m_row->setSpacing(below ? 8 : 16);
    m_row->setAlignment(m_actions, below ? Qt::AlignLeft : Qt::AlignVCenter);
}

} // namespace vildo
