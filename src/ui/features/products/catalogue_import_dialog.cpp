/*
 * Shows a catalogue file being checked and then saved through a CatalogueImportJob. The
 * constructor builds the window, connects the job's changed signal to render, and starts the
 * check. From then on, every change the job reports redraws the progress bar, the summary, the
 * error list and the import button from the job's stage. The preview table is filled only once,
 * the first time a check result arrives. import asks the job to save. When the job reports the
 * saved stage, the inventory is reloaded and the dialog closes. reject stops a running save
 * without closing, and otherwise cancels the job and closes.
 */
#include "ui/features/products/catalogue_import_dialog.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace vildo {

// The job is parented to the dialog, so it is deleted along with the dialog.
CatalogueImportDialog::CatalogueImportDialog(InventoryViewModel& inventory, const QString& fileName,
                                             const QByteArray& bytes, bool showCosts, QWidget* parent,
                                             AsyncRunner::Mode mode)
    : QDialog(parent), m_inventory(inventory),
      m_job(new CatalogueImportJob(inventory.repository(), mode, this)), m_showCosts(showCosts)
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

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("importSummary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("importProgress"));
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);

    QStringList headings{QStringLiteral("Строка"),  QStringLiteral("Название"),  QStringLiteral("Штрихкод"),
                         QStringLiteral("Артикул"), QStringLiteral("Категория"), QStringLiteral("Ед."),
                         QStringLiteral("Цена")};
    // The cost column exists only when showCosts is set. fillPreview builds its cells in this same
    // order, so the two must change together.
    if (showCosts)
        headings << QStringLiteral("Закупка");
    headings << QStringLiteral("Остаток");
    m_model = new QStandardItemModel(0, int(headings.size()), this);
    m_model->setHorizontalHeaderLabels(headings);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("importPreview"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->verticalHeader()->setDefaultSectionSize(32);
    // The table gets three parts of the spare height and the error list two.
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
    m_cancel = textButton(QStringLiteral("Отмена"), QStringLiteral("importCancel"), this);
    connect(m_cancel, &QPushButton::clicked, this, &CatalogueImportDialog::reject);
    buttons->addWidget(m_cancel);
    m_import = filledButton(QStringLiteral("Загрузить товары"), QStringLiteral("file_upload"),
                            QStringLiteral("importConfirm"), this);
    // Not auto-default, so Enter pressed elsewhere in the dialog does not start a save through
    // this button.
    m_import->setAutoDefault(false);
    connect(m_import, &QPushButton::clicked, this, &CatalogueImportDialog::import);
    buttons->addWidget(m_import);
    layout->addLayout(buttons);

    // Connected before the check starts, so no change the job reports is missed, not even one
    // raised during the call itself.
    connect(m_job, &CatalogueImportJob::changed, this, &CatalogueImportDialog::render);
    m_job->check(bytes);
}

void CatalogueImportDialog::render()
{
    using Stage = CatalogueImportJob::Stage;
    const Stage stage = m_job->stage();
    // On saved, render reloads the list and accepts, and nothing below runs.
    if (stage == Stage::saved) {
        // The catalogue grew under the window's list; read it again before the page shows it.
        m_inventory.load();
        accept();
        return;
    }
    const bool running = m_job->running();
    m_progress->setVisible(running);
    if (running) {
        // When the total is not known, a 0..0 range turns the bar into a busy indicator. Otherwise
        // it counts in thousandths: 37 done of 120 gives a value of about 308.
        m_progress->setRange(0, m_job->total() > 0 ? 1000 : 0);
        if (m_job->total() > 0)
            m_progress->setValue(int(m_job->done() * 1000 / m_job->total()));
    }
    const qsizetype total = m_job->file().rows.size();
    if (stage == Stage::checking) {
        m_summary->setText(QStringLiteral("Проверка файла…"));
    } else if (stage == Stage::saving) {
        m_summary->setText(QStringLiteral("Сохранение товаров: %1…").arg(total));
    } else if (stage == Stage::failed) {
        m_summary->setText(m_job->failure());
    } else if (stage == Stage::cancelled && m_previewFilled) {
        m_summary->setText(
            QStringLiteral("Загрузка остановлена — ничего не сохранено. Товаров в файле: %1.").arg(total));
    } else if (stage == Stage::checked) {
        m_summary->setText(
            total > previewRows
                ? QStringLiteral("Товаров в файле: %1. Показаны первые %2.").arg(total).arg(previewRows)
                : QStringLiteral("Товаров в файле: %1.").arg(total));
    }
    // render runs on every change, so m_previewFilled keeps the rows from being appended again.
    if (stage == Stage::checked && !m_previewFilled)
        fillPreview();
    // Errors are listed after a check and again after a cancelled save, so stopping a save does
    // not hide them.
    if (stage == Stage::checked || stage == Stage::cancelled)
        showErrors(m_job->errors());
    // The button counts the rows and is enabled only when a preview exists, no line is refused, at
    // least one row was read and nothing runs. A file with one refused line leaves the button
    // plain and disabled.
    const bool ready = m_previewFilled && m_job->errors().isEmpty() && total > 0;
    m_import->setText(ready ? QStringLiteral("Загрузить товары (%1)").arg(total)
                            : QStringLiteral("Загрузить товары"));
    m_import->setEnabled(!running && ready);
}

void CatalogueImportDialog::fillPreview()
{
    // The flag is set before the rows go in, marking the preview as built whatever the row count.
    m_previewFilled = true;
    const QList<CatalogueImportRow>& rows = m_job->file().rows;
    // Only the first previewRows rows are shown; the summary says so when the file has more.
    for (qsizetype i = 0; i < rows.size() && i < previewRows; ++i) {
        const CatalogueImportRow& row = rows.at(i);
        const ProductFields& f = row.fields;
        QStringList cells{QString::number(row.line),
                          f.name,
                          f.barcode,
                          f.sku,
                          f.category,
                          f.unit.isEmpty() ? QStringLiteral("шт") : f.unit,
                          moneyText(f.price)};
        if (m_showCosts)
            cells << moneyText(f.cost);
        cells << quantities::text(f.stock);
        QList<QStandardItem*> items;
        for (const QString& cell : cells) {
            auto* item = new QStandardItem(cell);
            item->setEditable(false);
            items << item;
        }
        // Money and stock columns are right-aligned. Without costs there are 8 cells and the loop
        // starts at 6, covering price and stock. With costs there are 9 cells, again starting at
        // 6, covering price, cost and stock.
        for (int c = int(cells.size()) - (m_showCosts ? 3 : 2); c < cells.size(); ++c)
            items[c]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow(items);
    }
    // The rows come in after the table was laid out empty: measure the columns again for them, the name
    // taking what is left.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

void CatalogueImportDialog::showErrors(const QList<ImportLineError>& errors)
{
    // The list is rebuilt on every call, because render calls this again on each check and cancel.
    m_errors->clear();
    for (const ImportLineError& error : errors)
        m_errors->addItem(error.text());
    const bool refused = !errors.isEmpty();
    m_errorsTitle->setText(
        QStringLiteral("Ошибок в файле: %1. Исправьте их и загрузите файл снова — пока они "
                       "есть, ничего не сохраняется.")
            .arg(errors.size()));
    // The title is always written but shown, with the list, only while at least one line is
    // refused.
    m_errorsTitle->setVisible(refused);
    m_errors->setVisible(refused);
}

void CatalogueImportDialog::import()
{
    // Progress and the outcome come back through changed and render, not through a return value
    // here.
    m_job->save();
}

void CatalogueImportDialog::reject()
{
    // «Отмена» and Esc stop the work first; the dialog stays open to say that nothing was saved.
    if (m_job->running() && m_job->stage() == CatalogueImportJob::Stage::saving) {
        m_job->cancel();
        return;
    }
    // In every other case, including a running check, the job is cancelled and the dialog closes.
    m_job->cancel();
    QDialog::reject();
}

} // namespace vildo
