/*
 * Holds and draws partner cards for a list view. PartnerListModel keeps the rows handed to it and
 * exposes each field under its own role. PartnerCardDelegate reads those roles to paint every row
 * as a rounded card, with the name and subtitle at the left and the position and warning at the
 * right. partnerListView joins model and delegate in a list view without selection or editing.
 * AlertCard is a separate frame painted in translucent error colours around a wrapped label.
 */
#include "ui/features/partners/partner_list.h"

#include "ui/core/app_theme.h"
#include "ui/core/icons.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vildo {

void PartnerListModel::setRows(QList<PartnerRow> rows)
{
    // The reset replaces all rows at once and makes an attached view drop its indexes and ask
    // again for every row.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int PartnerListModel::rowOf(qint64 id) const
{
    // Linear search; with duplicated ids the earliest row is reported.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == id)
            return int(i);
    return -1;
}

int PartnerListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PartnerListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant PartnerListModel::data(const QModelIndex& index, int role) const
{
    // An out-of-range row returns an empty value instead of reaching at().
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PartnerRow& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case IdRole:
        return row.id;
    case SubtitleRole:
        return row.subtitle;
    case PositionRole:
        return row.position;
    case AlertRole:
        return row.alert;
    case WarningRole:
        return row.warning;
    case Qt::ToolTipRole:
        // The tooltip carries the full name and subtitle, which the painted card may cut with an
        // ellipsis.
        return row.subtitle.isEmpty() ? row.title : row.title + QChar(u'\n') + row.subtitle;
    default:
        return {};
    }
}

void PartnerCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel outline on pixel centres, and the bottom also loses
    // gap. With cardHeight 68 and gap 8, a 76-pixel row shows a card 67 pixels tall with the space
    // below it.
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -gap - 0.5);
    QPainterPath outline;
    outline.addRoundedRect(card, 12, 12);
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->fillPath(outline, hovered ? AppTheme::primaryContainer() : QColor(Qt::white));
    painter->setPen(QPen(AppTheme::outlineVariant(), 1));
    painter->drawPath(outline);

    const QRect inner = card.toRect().adjusted(16, 10, -16, -10);
    const QString position = index.data(PartnerListModel::PositionRole).toString();
    const QString warning = index.data(PartnerListModel::WarningRole).toString();
    QFont positionFont = AppTheme::font(AppTheme::TextStyle::Body);
    positionFont.setWeight(QFont::DemiBold);
    const QFont small = AppTheme::font(AppTheme::TextStyle::Label);
    // The right column is as wide as the wider of position and warning, so both end at the same
    // right edge.
    const int rightWidth = std::max(QFontMetrics(positionFont).horizontalAdvance(position),
                                    QFontMetrics(small).horizontalAdvance(warning));

    // The position and its warning at the right.
    const QRect right(inner.right() - rightWidth, inner.top(), rightWidth, inner.height());
    painter->setFont(positionFont);
    // An alert turns the position red; the warning below it is red either way.
    painter->setPen(index.data(PartnerListModel::AlertRole).toBool() ? AppTheme::error()
                                                                     : AppTheme::onSurface());
    // Without a warning the position is centred vertically. With one, the upper half holds the
    // position at its bottom and the lower half, 2 pixels down, holds the warning at its top.
    if (warning.isEmpty()) {
        painter->drawText(right, Qt::AlignRight | Qt::AlignVCenter, position);
    } else {
        painter->drawText(right.adjusted(0, 0, 0, -right.height() / 2), Qt::AlignRight | Qt::AlignBottom,
                          position);
        painter->setFont(small);
        painter->setPen(AppTheme::error());
        painter->drawText(right.adjusted(0, right.height() / 2 + 2, 0, 0), Qt::AlignRight | Qt::AlignTop,
                          warning);
    }

    // The name over the muted line, cut with an ellipsis before the position.
    const QRect left(inner.left(), inner.top(), std::max(0, inner.width() - rightWidth - 24), inner.height());
    QFont titleFont = AppTheme::font(AppTheme::TextStyle::Body);
    titleFont.setWeight(QFont::DemiBold);
    const QString subtitle = index.data(PartnerListModel::SubtitleRole).toString();
    const QFontMetrics titleMetrics(titleFont);
    // The left width keeps 24 pixels before the right column and is clamped at zero, so a wide
    // position squeezes the name to an ellipsis rather than overlapping it.
    const QString title =
        titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, left.width());
    painter->setFont(titleFont);
    painter->setPen(AppTheme::onSurface());
    if (subtitle.isEmpty()) {
        painter->drawText(left, Qt::AlignLeft | Qt::AlignVCenter, title);
    } else {
        painter->drawText(left.adjusted(0, 0, 0, -left.height() / 2), Qt::AlignLeft | Qt::AlignBottom, title);
        painter->setFont(small);
        painter->setPen(AppTheme::muted());
        painter->drawText(left.adjusted(0, left.height() / 2 + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          QFontMetrics(small).elidedText(subtitle, Qt::ElideRight, left.width()));
    }
    // Restoring the state keeps the fonts, pens and antialiasing set here from leaking into the
    // next row.
    painter->restore();
}

QSize PartnerCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Every row has the same height, which setUniformItemSizes in partnerListView relies on; the
    // width follows the view.
    return {option.rect.width(), cardHeight + gap};
}

QListView* partnerListView(const QString& objectName, PartnerListModel* model, QWidget* parent)
{
    auto* view = new QListView(parent);
    view->setObjectName(objectName);
    view->setModel(model);
    view->setItemDelegate(new PartnerCardDelegate(view));
    view->setFrameShape(QFrame::NoFrame);
    // Hover, not selection, highlights a card; the mouse tracking below is what delivers the hover
    // state to the delegate.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setUniformItemSizes(true);
    view->setMouseTracking(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Both backgrounds stay unfilled so the cards sit on the parent's ground.
    view->viewport()->setAutoFillBackground(false);
    view->setAutoFillBackground(false);
    view->viewport()->setCursor(Qt::PointingHandCursor);
    return view;
}

AlertCard::AlertCard(const QString& icon, const QString& objectName, QWidget* parent) : QFrame(parent)
{
    setObjectName(objectName);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    auto* glyph = new QLabel(this);
    // The icon is aligned to the top so it stays by the first line when the text wraps.
    glyph->setPixmap(materialIcon(icon, AppTheme::error(), 22).pixmap(22, 22));
    layout->addWidget(glyph, 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setObjectName(objectName + QStringLiteral("Text"));
    m_text->setWordWrap(true);
    AppTheme::setTone(m_text, AppTheme::errorTone);
    layout->addWidget(m_text, 1);
}

void AlertCard::setText(const QString& text)
{
    m_text->setText(text);
}

QString AlertCard::text() const
{
    return m_text->text();
}

// Paints only the rounded background, and the labels draw themselves over it: the fill is the
// error colour at 8% opacity and the border the same colour at 40%.
void AlertCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppTheme::error();
    fill.setAlphaF(0.08f);
    QColor border = AppTheme::error();
    border.setAlphaF(0.4f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
}

} // namespace vildo
