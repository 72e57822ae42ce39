/*
 * Shows the start-up failure: an icon, a heading, the message and a block of details that opens on
 * request, centred in a scroll area. The toggle button's toggled signal drives setDetailsOpen,
 * which flips the arrow and the details' visibility together. message() hands back the label's
 * text, so the start-up chooser can show the same sentence.
 */
#include "app/startup_failure.h"

#include "ui/core/icons.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

namespace vildo {

QString StartupFailure::message() const
{
    // This is the constructor's text unchanged, because the label shows plain text.
    return m_message->text();
}

StartupFailure::StartupFailure(const QString& message, const QString& details, QWidget* parent)
    : QWidget(parent), m_message(new QLabel(message)), m_toggle(new QToolButton),
      m_details(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("startupFailure"));
    setWindowTitle(QStringLiteral("Вилдо"));

    constexpr int iconSize = 48;
    QIcon icon = materialIcon(QStringLiteral("error"), QColor(0xC6, 0x28, 0x28), iconSize);
    // The style's critical message icon stands in when the material icon comes back null.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    auto* iconLabel = new QLabel;
    iconLabel->setObjectName(QStringLiteral("failureIcon"));
    iconLabel->setPixmap(icon.pixmap(iconSize, iconSize));
    iconLabel->setAlignment(Qt::AlignCenter);

    auto* heading = new QLabel(QStringLiteral("Не удалось открыть базу «Вилдо»"));
    heading->setObjectName(QStringLiteral("failureHeading"));
    QFont headingFont = heading->font();
    // 1.6 times the inherited size: a 10 pt font gives 16 pt.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.6);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);

    m_message->setObjectName(QStringLiteral("failureMessage"));
    // Plain text, so an error message containing "<" or "&" is shown as written, not read as
    // markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);

    m_toggle->setObjectName(QStringLiteral("detailsToggle"));
    m_toggle->setText(QStringLiteral("Технические подробности"));
    m_toggle->setCheckable(true);
    m_toggle->setAutoRaise(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setArrowType(Qt::RightArrow);
    connect(m_toggle, &QToolButton::toggled, this, &StartupFailure::setDetailsOpen);

    m_details->setObjectName(QStringLiteral("failureDetails"));
    m_details->setReadOnly(true);
    m_details->setPlainText(details);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_details->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_details->setMinimumHeight(160);
    // Hidden at first, matching the unchecked toggle and its right arrow.
    m_details->setVisible(false);
    // Nothing to open when the caller had no details.
    m_toggle->setVisible(!details.isEmpty());

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("failureColumn"));
    column->setMaximumWidth(620);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(24, 24, 24, 24);
    columnLayout->setSpacing(12);
    columnLayout->addWidget(iconLabel);
    columnLayout->addWidget(heading);
    columnLayout->addWidget(m_message);
    columnLayout->addSpacing(8);
    columnLayout->addWidget(m_toggle, 0, Qt::AlignLeft);
    columnLayout->addWidget(m_details);

    // Centred both ways; a scroll area keeps everything reachable in a small window.
    auto* page = new QWidget;
    auto* pageLayout = new QGridLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    // The column sits in the middle cell of a three-by-three grid. Rows 0 and 2 stretch equally,
    // which centres it vertically.
    pageLayout->addWidget(column, 1, 1);
    pageLayout->setRowStretch(0, 1);
    pageLayout->setRowStretch(2, 1);
    // The column takes the width first, up to its maximum; the margins share the rest.
    pageLayout->setColumnStretch(0, 1);
    // The 1000 to 1 weighting sends nearly all spare width to the column until its 620 maximum.
    // Beyond that the two outer columns split the rest equally.
    pageLayout->setColumnStretch(1, 1000);
    pageLayout->setColumnStretch(2, 1);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's size, so the centring works. Scroll bars appear only when
    // the viewport is smaller than the page's minimum.
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void StartupFailure::setDetailsOpen(bool open)
{
    // Arrow and visibility are kept together, so the arrow points down exactly while the details
    // show.
    m_toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_details->setVisible(open);
}

} // namespace vildo
