#pragma once
// Screens layer: the card list of partners (suppliers, customers) with their settlement position.

#include <QAbstractTableModel>
#include <QFrame>
#include <QList>
#include <QListView>
#include <QString>
#include <QStyledItemDelegate>

class QLabel;

namespace vildo {

// One card: the name, a muted line under it, the position at the right and a small warning under that.
struct PartnerRow
{
    qint64 id = 0;
    QString title;
    QString subtitle;
    QString position;     // "долг 1 200,00 ₽", "расчёты закрыты"…
    bool alert = false;   // the position in the error colour
    QString warning = {}; // small error-coloured text under the position
};

// The rows as given, one column; the page builds them and filters what it hands over.
class PartnerListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role
    {
        IdRole = Qt::UserRole + 1,
        SubtitleRole,
        PositionRole,
        AlertRole,
        WarningRole,
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<PartnerRow> rows);
    const PartnerRow& rowAt(int row) const { return m_rows.at(row); }
    // The row of this partner; -1 when it is not shown.
    int rowOf(qint64 id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<PartnerRow> m_rows;
};

// Draws a row as a flat card in the theme's colours.
class PartnerCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int cardHeight = 68;
    static constexpr int gap = 8;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A list view set up for the cards: no frame, no selection, pointing hand over the rows.
QListView* partnerListView(const QString& objectName, PartnerListModel* model, QWidget* parent);

// A card in the error colours with an icon and one wrapped line, for what needs attention now.
class AlertCard : public QFrame
{
    Q_OBJECT

public:
    AlertCard(const QString& icon, const QString& objectName, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text;
};

} // namespace vildo
