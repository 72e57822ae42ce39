#pragma once
// Screens layer: the documents page's list.

#include "domain/models/models.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>

namespace vildo {

// How a document type looks in the list: its title, colour and icon name; "Документ" for unknown codes.
struct DocumentLook
{
    QString title;
    QColor color;
    QString icon;
    static DocumentLook of(const QString& typeCode);
    // Every draft's badge, whatever its type: it has moved nothing yet.
    static DocumentLook draft();
};

// "Черновик", "Проведён", "Отменён", "Исправлен".
QString documentStatusWord(DocumentStatus status);

// One row per document, newest first as the state holder keeps them: a badge, the title over a line of
// date, status, supplier and note, the total and the actions menu. Without "view_costs" there is no
// total column: receipts, returns and write-offs are totalled at purchase prices.
class DocumentsTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Column
    {
        Badge,
        Document,
        Total,
        Menu,
    };
    // The second line of the document column, under its display text.
    static constexpr int detailRole = Qt::UserRole + 1;

    explicit DocumentsTableModel(bool showTotals, QObject* parent = nullptr);

    void setDocuments(const QList<StockDocument>& documents);
    const StockDocument& documentAt(int row) const { return m_documents.at(row); }
    Column columnAt(int section) const { return m_columns.at(section); }
    int columnOf(Column column) const { return int(m_columns.indexOf(column)); }

    // "Поступление ПН-2025-000001", "Поступление №12" for a document without number, "Черновик:
    // Поступление" for a draft.
    static QString titleOf(const StockDocument& document);
    // Date and time, the status unless posted, the supplier and the note, joined with " · ".
    static QString detailOf(const StockDocument& document);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<Column> m_columns;
    QList<StockDocument> m_documents;
};

} // namespace vildo
