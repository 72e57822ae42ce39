/*
 * Shows the lines of the document held by UpdImportViewModel as an eight-column table: each line's
 * figures, the shop product it will go to and how that was found. Nothing is cached; each call
 * reads the import view model, and every change signal from it resets the whole model so views
 * query all rows again. Rows exist only in the ready and saved states. A custom role gives
 * delegates the line's state as an int.
 */
#include "ui/view_models/upd_import_lines_model.h"

#include "core/quantity.h"
#include "ui/view_models/upd_import_view_model.h"

namespace vildo {

namespace {

// The count assumes Found is the last Column value: it is that value plus one.
constexpr int columnTotal = int(UpdImportLinesModel::Column::Found) + 1;

QString foundText(UpdMatchKind kind)
{
    switch (kind) {
    case UpdMatchKind::barcode:
        return QStringLiteral("по штрихкоду");
    case UpdMatchKind::supplierCode:
        return QStringLiteral("по коду поставщика");
    case UpdMatchKind::byName:
        return QStringLiteral("похож по названию");
    case UpdMatchKind::none:
        return QStringLiteral("не найден");
    }
    // Returned only for a value outside the listed kinds.
    return {};
}

} // namespace

UpdImportLinesModel::UpdImportLinesModel(UpdImportViewModel& import, QObject* parent)
    : QAbstractTableModel(parent), m_import(import)
{
    // Choices change one row's texts, a new file every row: the list is small enough to read again.
    connect(&m_import, &UpdImportViewModel::changed, this, [this] {
        // Nothing happens between begin and end: the data lives in the import view model, so the
        // reset only makes views drop and re-read everything.
        beginResetModel();
        endResetModel();
    });
}

int UpdImportLinesModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const auto state = m_import.state();
    // In any other state the table is empty, whatever lineCount reports.
    return state == UpdImportViewModel::State::ready || state == UpdImportViewModel::State::saved
               ? m_import.lineCount()
               : 0;
}

int UpdImportLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnTotal;
}

QVariant UpdImportLinesModel::data(const QModelIndex& index, int role) const
{
    // Rows at or past rowCount return nothing, so document().lines is indexed only while lines are
    // shown.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const UpdLine& line = m_import.document().lines.at(row);
    const auto state = m_import.lineState(row);
    // The state role is answered for every column, before the display-role check.
    if (role == lineStateRole)
        return int(state);
    if (role == Qt::TextAlignmentRole) {
        switch (Column(index.column())) {
        case Column::Quantity:
        case Column::Price:
        case Column::Amount:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    // Example: supplier code "A12" and no barcode give "код поставщика A12"; with neither, the
    // tooltip is an empty string.
    if (role == Qt::ToolTipRole && Column(index.column()) == Column::Name) {
        QStringList codes;
        if (!line.code.isEmpty())
            codes << QStringLiteral("код поставщика %1").arg(line.code);
        if (!line.barcode.isEmpty())
            codes << QStringLiteral("штрихкод %1").arg(line.barcode);
        return codes.join(QStringLiteral(", "));
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (Column(index.column())) {
    case Column::Number:
        return line.number;
    case Column::Name:
        return line.name;
    case Column::Quantity:
        return quantities::text(line.quantity, line.unit, quantities::Decimals::three);
    case Column::Price:
        return line.unitPriceWithoutVat().format();
    case Column::Vat:
        return upd::vatText(line.vatPercent);
    case Column::Amount:
        return line.amountWithVat.format();
    case Column::Product:
        switch (state) {
        case UpdImportViewModel::LineState::matched:
            return m_import.chosenProduct(row)->name();
        case UpdImportViewModel::LineState::creates:
            return QStringLiteral("Новый товар");
        // A line awaiting a choice shows its first candidate with a question mark, or a prompt
        // when there are none.
        case UpdImportViewModel::LineState::needsChoice: {
            const QList<Product> offered = m_import.candidates(row);
            return offered.isEmpty() ? QStringLiteral("Выберите товар")
                                     : QStringLiteral("%1?").arg(offered.first().name());
        }
        }
        // Reached only for a state not listed above.
        return {};
    case Column::Found: {
        // The kind records how the line was matched when the file was read; the state reflects the
        // choices made since.
        const UpdMatchKind kind = m_import.plan().lines.at(row).kind;
        // A choice the person made says so rather than how the line was first found.
        if (state == UpdImportViewModel::LineState::matched &&
            (kind == UpdMatchKind::byName || kind == UpdMatchKind::none))
            return QStringLiteral("выбран вручную");
        // A line that was found but is now set to create a new product says so instead of how it
        // was found.
        if (state == UpdImportViewModel::LineState::creates && kind != UpdMatchKind::none)
            return QStringLiteral("создать новый");
        if (state == UpdImportViewModel::LineState::needsChoice)
            return QStringLiteral("подтвердите");
        // Otherwise the original match kind shows, e.g. a line matched by barcode reads "по
        // штрихкоду".
        return foundText(kind);
    }
    }
    return {};
}

QVariant UpdImportLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles = {
        QStringLiteral("№"),           QStringLiteral("Товар в УПД"), QStringLiteral("Количество"),
        QStringLiteral("Цена без НДС"), QStringLiteral("НДС"),         QStringLiteral("Сумма с НДС"),
        QStringLiteral("Товар магазина"), QStringLiteral("Как найден"),
    };
    // value() gives an empty string for a section outside the eight titles.
    return titles.value(section);
}

} // namespace vildo
