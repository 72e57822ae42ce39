#pragma once

// State layer: the lines of a УПД being imported, one row each, with what each line becomes in the shop.

#include <QAbstractTableModel>

namespace vildo {

class UpdImportViewModel;

class UpdImportLinesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Column
    {
        Number,
        Name,
        Quantity,
        Price,
        Vat,
        Amount,
        Product,
        Found,
    };
    // UpdImportViewModel::LineState as an int, for the screen's colours.
    static constexpr int lineStateRole = Qt::UserRole + 1;

    explicit UpdImportLinesModel(UpdImportViewModel& import, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    UpdImportViewModel& m_import;
};

} // namespace vildo
