#include "ui/features/products/catalogue_import_dialog.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace vildo {

CatalogueImportDialog::CatalogueImportDialog(InventoryViewModel& inventory, const QString& fileName,
                                             const CatalogueImportFile& file, bool showCosts, QWidget* parent)
    : QDialog(parent), m_inventory(inventory), m_file(file)
{
    setObjectName(QStringLiteral("importDialog"));
    const QString title = QStringLiteral("Импорт товаров · %1").arg(fileName);
    setWindowTitle(title);
    setModal(true);
    resize(860, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* heading = new QLabel(title, this);
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    layout->addWidget(heading);

    const qsizetype total = m_file.rows.size();
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("importSummary"));
    m_summary->setWordWrap(true);
    m_summary->setText(
        total > previewRows
            ? QStringLiteral("Товаров в файле: %1. Показаны первые %2.").arg(total).arg(previewRows)
            : QStringLiteral("Товаров в файле: %1.").arg(total));
    layout->addWidget(m_summary);

    QStringList headings{QStringLiteral("Строка"),  QStringLiteral("Название"),  QStringLiteral("Штрихкод"),
                         QStringLiteral("Артикул"), QStringLiteral("Категория"), QStringLiteral("Ед."),
                         QStringLiteral("Цена")};
    if (showCosts)
        headings << QStringLiteral("Закупка");
    headings << QStringLiteral("Остаток");
    m_model = new QStandardItemModel(0, int(headings.size()), this);
    m_model->setHorizontalHeaderLabels(headings);
    for (qsizetype i = 0; i < total && i < previewRows; ++i) {
        const CatalogueImportRow& row = m_file.rows.at(i);
        const ProductFields& f = row.fields;
        QStringList cells{QString::number(row.line),
                          f.name,
                          f.barcode,
                          f.sku,
                          f.category,
                          f.unit.isEmpty() ? QStringLiteral("шт") : f.unit,
                          moneyText(f.price)};
        if (showCosts)
            cells << moneyText(f.cost);
        cells << quantities::text(f.stock);
        QList<QStandardItem*> items;
        for (const QString& cell : cells) {
            auto* item = new QStandardItem(cell);
            item->setEditable(false);
            items << item;
        }
        for (int c = int(cells.size()) - (showCosts ? 3 : 2); c < cells.size(); ++c)
            items[c]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow(items);
    }
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("importPreview"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->verticalHeader()->setDefaultSectionSize(32);
    layout->addWidget(m_table, 3);

    m_errorsTitle = new QLabel(this);
    m_errorsTitle->setObjectName(QStringLiteral("importErrorsTitle"));
    m_errorsTitle->setWordWrap(true);
    AppTheme::setTone(m_errorsTitle, AppTheme::errorTone);
    layout->addWidget(m_errorsTitle);
    m_errors = new QListWidget(this);
    m_errors->setObjectName(QStringLiteral("importErrors"));
    m_errors->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_errors, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = textButton(QStringLiteral("Отмена"), QStringLiteral("importCancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_import = filledButton(QStringLiteral("Загрузить товары (%1)").arg(total), QStringLiteral("file_upload"),
                            QStringLiteral("importConfirm"), this);
    m_import->setAutoDefault(false);
    connect(m_import, &QPushButton::clicked, this, &CatalogueImportDialog::import);
    buttons->addWidget(m_import);
    layout->addLayout(buttons);

    showErrors(m_file.errors);
}

void CatalogueImportDialog::showErrors(const QList<ImportLineError>& errors)
{
    m_errors->clear();
    for (const ImportLineError& error : errors)
        m_errors->addItem(error.text());
    const bool refused = !errors.isEmpty();
    m_errorsTitle->setText(
        QStringLiteral("Ошибок в файле: %1. Исправьте их и загрузите файл снова — пока они "
                       "есть, ничего не сохраняется.")
            .arg(errors.size()));
    m_errorsTitle->setVisible(refused);
    m_errors->setVisible(refused);
    m_import->setEnabled(!refused && !m_file.rows.isEmpty());
}

void CatalogueImportDialog::import()
{
    QList<ImportLineError> refused;
    try {
        refused = m_inventory.importProducts(m_file.rows);
    } catch (const std::exception& error) {
        refused << ImportLineError{0, QString::fromUtf8(error.what())};
    }
    if (!refused.isEmpty()) {
        showErrors(refused);
        return;
    }
    m_imported = int(m_file.rows.size());
    accept();
}

} // namespace vildo
