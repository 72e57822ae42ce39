/*
 * Feeds the documents list. DocumentLook maps a type code to a title, colour and icon name, and
 * badgeIcon turns a look into a round icon. DocumentsTableModel exposes its documents as rows
 * whose columns are fixed once by the constructor. The Document column gives the title as display
 * text and the second line under detailRole, for DocumentRowDelegate to paint. setDocuments
 * replaces every row with a model reset, so indexes taken before it must not be used after it.
 */
#include "ui/features/documents/documents_table_model.h"

#include "core/formatters.h"
#include "domain/documents/document_type.h"
#include "ui/core/app_theme.h"
#include "ui/core/icons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace vildo {

namespace {

// In logical pixels; the pixmap is drawn at twice that size with a device pixel ratio of 2, so it
// stays sharp on dense screens.
constexpr int badgeSide = 36;

// The type's icon on a light tint of its colour, in a circle; drawn once per type.
QIcon badgeIcon(const DocumentLook& look)
{
    // Cached for the life of the process and shared by every model, keyed by icon name plus colour
    // name, for example "south_west#16803c" for a receipt; entries are never removed.
    static QHash<QString, QIcon> drawn;
    const QString key = look.icon + look.color.name();
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    QPixmap pixmap(badgeSide * 2, badgeSide * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = look.color;
    // 12 % opacity gives the light tint behind the glyph, which is drawn below in the full colour.
    tint.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(QRectF(0, 0, badgeSide, badgeSide));
    painter.setFont(materialIconFont(20));
    painter.setPen(look.color);
    painter.drawText(QRectF(0, 0, badgeSide, badgeSide), Qt::AlignCenter, materialGlyph(look.icon));
    painter.end();
    const QIcon icon(pixmap);
    drawn.insert(key, icon);
    return icon;
}

} // namespace

DocumentLook DocumentLook::of(const QString& typeCode)
{
    const QColor green(0x16, 0x80, 0x3C);
    const QColor red(0xB4, 0x23, 0x18);
    const QColor teal(0x13, 0x6C, 0x5A);
    const QColor grey(0x66, 0x66, 0x66);
    const QString title = documentTitleForCode(typeCode);
    const std::optional<DocumentType> type = documentTypeFromCode(typeCode);
    // An unknown code still gets its title from documentTitleForCode, but is drawn in grey with
    // the generic "description" icon.
    if (!type)
        return {title, grey, QStringLiteral("description")};
    switch (*type) {
    case DocumentType::receipt:
        return {title, green, QStringLiteral("south_west")};
    case DocumentType::writeoff:
        return {title, red, QStringLiteral("north_east")};
    case DocumentType::inventory:
        return {title, teal, QStringLiteral("checklist")};
    case DocumentType::supplierReturn:
        return {title, red, QStringLiteral("assignment_return")};
    case DocumentType::internalUse:
        return {title, grey, QStringLiteral("local_cafe")};
    case DocumentType::surplus:
        return {title, green, QStringLiteral("add_box")};
    case DocumentType::transfer:
        return {title, teal, QStringLiteral("swap_horiz")};
    case DocumentType::order:
        return {title, grey, QStringLiteral("shopping_cart")};
    }
    // Reached only for a DocumentType value that none of the cases name.
    return {title, grey, QStringLiteral("description")};
}

QString documentStatusWord(DocumentStatus status)
{
    switch (status) {
    case DocumentStatus::draft:
        return QStringLiteral("Черновик");
    case DocumentStatus::posted:
        return QStringLiteral("Проведён");
    case DocumentStatus::cancelled:
        return QStringLiteral("Отменён");
    case DocumentStatus::corrected:
        return QStringLiteral("Исправлен");
    }
    // A status outside the four named ones reads as posted.
    return QStringLiteral("Проведён");
}

DocumentsTableModel::DocumentsTableModel(bool showTotals, QObject* parent) : QAbstractTableModel(parent)
{
    // Columns run Badge, Document, optional Total, Menu. Menu is always last, which the view
    // relies on to anchor the row menu, and columnOf gives -1 for Total when totals are off.
    m_columns = {Column::Badge, Column::Document};
    if (showTotals)
        m_columns << Column::Total;
    m_columns << Column::Menu;
}

void DocumentsTableModel::setDocuments(const QList<StockDocument>& documents)
{
    beginResetModel();
    m_documents = documents;
    endResetModel();
}

DocumentLook DocumentLook::draft()
{
    return {QStringLiteral("Черновик"), QColor(0xB2, 0x6A, 0x00), QStringLiteral("edit_note")};
}

QString DocumentsTableModel::titleOf(const StockDocument& document)
{
    // A draft takes its number when posted.
    if (document.status() == DocumentStatus::draft)
        return QStringLiteral("Черновик: ") + DocumentLook::of(document.type()).title;
    // A posted document with an empty number shows its id instead: id 12 gives "№12".
    const QString number =
        document.number().isEmpty() ? QStringLiteral("№%1").arg(document.id()) : document.number();
    return DocumentLook::of(document.type()).title + QLatin1Char(' ') + number;
}

QString DocumentsTableModel::detailOf(const StockDocument& document)
{
    QStringList parts{dateTimeText(document.createdAt())};
    // Posted is the usual case and stays unsaid; draft, cancelled and corrected are spelled out.
    if (document.status() != DocumentStatus::posted)
        parts << documentStatusWord(document.status());
    if (!document.supplierName().isEmpty())
        parts << document.supplierName();
    if (!document.externalNumber().isEmpty())
        parts << QStringLiteral("док. поставщика № %1 от %2")
                     .arg(document.externalNumber(),
                          document.documentDate().toLocalTime().toString(QStringLiteral("dd.MM.yyyy")));
    // A note of only spaces adds nothing to the line.
    if (!document.note().trimmed().isEmpty())
        parts << document.note().trimmed();
    return parts.join(QStringLiteral(" · "));
}

int DocumentsTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(m_documents.size());
}

int DocumentsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DocumentsTableModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end give no data, so an index kept from before a reset yields an empty value.
    if (!index.isValid() || index.row() >= m_documents.size())
        return {};
    const StockDocument& document = m_documents.at(index.row());
    switch (m_columns.at(index.column())) {
    case Column::Badge:
        if (role == Qt::DecorationRole)
            return badgeIcon(document.status() == DocumentStatus::draft ? DocumentLook::draft()
                                                                        : DocumentLook::of(document.type()));
        if (role == Qt::ToolTipRole && document.status() == DocumentStatus::draft)
            return QStringLiteral("Черновик: остатки и долги не изменены");
        break;
    case Column::Document:
        if (role == Qt::DisplayRole)
            return titleOf(document);
        if (role == detailRole)
            return detailOf(document);
        break;
    case Column::Total:
        if (role == Qt::DisplayRole)
            return moneyText(document.totalMoney());
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::FontRole) {
            QFont font = AppTheme::font(AppTheme::TextStyle::Body);
            font.setBold(true);
            return font;
        }
        break;
    case Column::Menu:
        if (role == Qt::DecorationRole)
            return materialIcon(QStringLiteral("more_vert"), AppTheme::muted());
        if (role == Qt::ToolTipRole)
            return QStringLiteral("Действия");
        break;
    }
    return {};
}

QVariant DocumentsTableModel::headerData(int, Qt::Orientation, int) const
{
    // The rows explain themselves; the page shows no heading row.
    return {};
}

} // namespace vildo
