/*
 * Builds and refreshes the grid of a sale's lines in a return. setSale lays out one row per line
 * with a quantity field. The dialog then pushes the chosen quantities and the plan's refunds back
 * through showQuantities and showRefunds. Typing in a field emits quantityTyped with the parsed
 * number, or 0 when it does not parse. Fields, refund labels and units are kept in hashes keyed by
 * the sale line's id, so later calls reach a row without walking the layout. setSale must come
 * first: until it runs, the hashes are empty and the other two calls do nothing.
 */
#include "ui/features/pos/return_lines.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "ui/core/app_theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace vildo {

namespace {

// A small muted caption, used both for the column heads and for the notes under and beside each
// line.
QLabel* lineNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    AppTheme::setTextStyle(label, AppTheme::TextStyle::Label);
    AppTheme::setTone(label, AppTheme::mutedTone);
    return label;
}

} // namespace

ReturnLines::ReturnLines(QWidget* parent) : QWidget(parent), m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("returnLines"));
    m_grid->setContentsMargins(0, 4, 8, 4);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(6);
}

void ReturnLines::setSale(const ReturnableSale& sale)
{
    // The previous sale's rows are torn down first, each layout item together with its widget, so
    // a second setSale never stacks one sale's rows under another's.
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_fields.clear();
    m_refunds.clear();
    m_units.clear();
    // The third head stays empty because that column only holds the «из N» or «возвращено» note
    // beside the field.
    const QStringList heads{QStringLiteral("Товар"), QStringLiteral("Вернуть"), QString(),
                            QStringLiteral("К возврату")};
    for (int column = 0; column < heads.size(); ++column)
        m_grid->addWidget(lineNote(heads[column], this), 0, column,
                          column == 3 ? Qt::AlignRight : Qt::AlignLeft);
    int row = 1;
    for (const ReturnableLine& line : sale.lines) {
        const qint64 id = line.line.id();
        // Each line's unit is kept so showQuantities can write a chosen quantity back in that
        // unit's form.
        m_units.insert(id, line.unit);
        QString sold = QStringLiteral("продано ") + quantities::text(line.line.quantity(), line.unit) +
                       QStringLiteral(" на ") + moneyText(line.line.netMoney());
        if (line.line.returnedQuantity() > 0)
            sold += QStringLiteral(" · уже возвращено ") +
                    quantities::text(line.line.returnedQuantity(), line.unit);
        auto* names = new QWidget(this);
        auto* namesLayout = new QVBoxLayout(names);
        namesLayout->setContentsMargins(0, 0, 0, 0);
        namesLayout->setSpacing(0);
        auto* name = new QLabel(line.line.name(), names);
        name->setWordWrap(true);
        namesLayout->addWidget(name);
        namesLayout->addWidget(lineNote(sold, names));
        m_grid->addWidget(names, row, 0);

        // A line with nothing left still gets a row and a field, but the field is disabled and its
        // note reads «возвращено».
        const bool left = quantities::exceeds(line.line.returnableQty(), 0);
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("returnQuantity_%1").arg(id));
        field->setFixedWidth(90);
        field->setAlignment(Qt::AlignRight);
        field->setPlaceholderText(QStringLiteral("0"));
        // Fractional lines accept up to six whole digits and up to three decimals after a dot or
        // comma, e.g. «1,250». Other lines accept whole digits only, so a fraction cannot even be
        // typed.
        field->setValidator(new QRegularExpressionValidator(
            QRegularExpression(line.inFractions ? QStringLiteral("[0-9]{0,6}([.,][0-9]{0,3})?")
                                                : QStringLiteral("[0-9]{0,6}")),
            field));
        field->setEnabled(left);
        field->setToolTip(left ? (line.inFractions ? QStringLiteral("Можно вернуть часть веса")
                                                   : QStringLiteral("Целое количество"))
                               : QStringLiteral("Позиция уже возвращена"));
        // textEdited fires only for the user's own edits, not for setText, so showQuantities
        // rewriting a field never sends quantityTyped back to the dialog.
        connect(field, &QLineEdit::textEdited, this, [this, id](const QString& text) {
            emit quantityTyped(id, quantities::parse(text).value_or(0));
        });
        m_grid->addWidget(field, row, 1);
        m_fields.insert(id, field);
        m_grid->addWidget(
            lineNote(left ? QStringLiteral("из ") + quantities::text(line.line.returnableQty(), line.unit)
                          : QStringLiteral("возвращено"),
                     this),
            row, 2);
        auto* refund = new QLabel(this);
        refund->setObjectName(QStringLiteral("returnLineRefund_%1").arg(id));
        refund->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->addWidget(refund, row, 3);
        m_refunds.insert(id, refund);
        ++row;
    }
    // The name column takes the spare width, and the stretch row after the last line keeps the
    // rows packed at the top.
    m_grid->setColumnStretch(0, 1);
    m_grid->setRowStretch(row, 1);
}

void ReturnLines::showQuantities(const std::function<double(qint64)>& chosen, const QSet<qint64>& keep)
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        // The field being typed in is skipped, so a half-typed «1,» heading for «1,5» is not
        // overwritten under the cursor.
        if (it.value()->hasFocus() || keep.contains(it.key()))
            continue;
        const double quantity = chosen(it.key());
        // A field is rewritten only when its parsed value differs, so «0,50» typed for a chosen
        // 0.5 keeps its spelling. A quantity of zero or less empties the field, which shows the
        // «0» placeholder.
        if (quantities::parse(it.value()->text()).value_or(0) != quantity)
            it.value()->setText(quantity > 0 ? quantities::number(quantity, m_units.value(it.key()))
                                             : QString());
    }
}

void ReturnLines::showRefunds(const QList<ReturnRequestLine>& request, const std::optional<ReturnPlan>& plan)
{
    // Every refund label is cleared first, so lines left out of the request, and all lines when
    // there is no plan, end up blank.
    for (QLabel* refund : std::as_const(m_refunds))
        refund->clear();
    if (!plan)
        return;
    // Request lines and the plan's lineRefunds are paired by position: the i-th refund goes to the
    // i-th request line's sale item. Any surplus on either side is ignored.
    for (qsizetype i = 0; i < request.size() && i < plan->lineRefunds.size(); ++i)
        if (QLabel* refund = m_refunds.value(request[i].saleItemId))
            refund->setText(moneyText(plan->lineRefunds[i]));
}

} // namespace vildo
