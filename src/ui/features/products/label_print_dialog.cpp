/*
 * Lets the user shape a label sheet and prints QR labels for the given products. The fields start
 * from the stored label template, except the start position and copies, which start at 1. Every
 * edit or toggle runs refresh, which rebuilds a LabelTemplate from the fields' text. refresh
 * updates the start caption, the label and sheet counts, and the preview. The preview asks the
 * label service for a PDF of just the first sheet and renders its first page, scaled into a fixed
 * square. Problems in the template replace the picture with their text. Print sends the same
 * template through the inventory view model and closes on success; a refusal stays in the error
 * line.
 */
#include "ui/features/products/label_print_dialog.h"

#include "data/services/label_print_service.h"
#include "domain/settings/label_template.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/error_line.h"
#include "ui/core/field_rows.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vildo {

namespace {

// Up to six significant digits with no trailing zeros: 45 shows as «45», 2.5 as «2.5».
QString lengthText(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

LabelPrintDialog::LabelPrintDialog(InventoryViewModel& inventory, LabelPrintService& labels,
                                   const ProductsAccess& access, const QList<Product>& products,
                                   QWidget* parent)
    : QDialog(parent), m_inventory(inventory), m_labels(labels), m_access(access), m_products(products)
{
    setObjectName(QStringLiteral("labelDialog"));
    const QString title = QStringLiteral("QR-этикетки · %1 товар(а)").arg(products.size());
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(860);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("labelTitle"));
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Heading);
    layout->addWidget(heading);
    layout->addWidget(hintLabel(QStringLiteral("Шаблон можно подогнать под рулон или частично "
                                               "использованный лист. Для стикера 45×60 оставьте "
                                               "значения 45 и 60."),
                                this));

    // Starts from LabelTemplate's own defaults, which stay in place if reading the stored template
    // throws.
    LabelTemplate stored;
    try {
        stored = m_inventory.labelTemplate();
    } catch (const std::exception&) {
        // An unreadable settings table leaves the defaults; printing will say what is wrong.
    }
    // Every field re-runs refresh on any text change, typed or set.
    const auto field = [this](const QString& name, const QString& text) {
        auto* edit = new QLineEdit(text, this);
        edit->setObjectName(name);
        connect(edit, &QLineEdit::textChanged, this, &LabelPrintDialog::refresh);
        return edit;
    };
    m_width = field(QStringLiteral("labelWidth"), lengthText(stored.width));
    m_height = field(QStringLiteral("labelHeight"), lengthText(stored.height));
    m_columns = field(QStringLiteral("labelColumns"), QString::number(stored.labelColumns));
    m_rows = field(QStringLiteral("labelRows"), QString::number(stored.labelRows));
    m_gapX = field(QStringLiteral("labelGapX"), lengthText(stored.gapX));
    m_gapY = field(QStringLiteral("labelGapY"), lengthText(stored.gapY));
    m_margin = field(QStringLiteral("labelMargin"), lengthText(stored.margin));
    // Start position and copies are not taken from the stored template; both always open at 1.
    m_start = field(QStringLiteral("labelStart"), QStringLiteral("1"));
    m_copies = field(QStringLiteral("labelCopies"), QStringLiteral("1"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    const QList<QPair<QString, QLineEdit*>> cells = {
        {QStringLiteral("Ширина, мм"), m_width},      {QStringLiteral("Высота, мм"), m_height},
        {QStringLiteral("Столбцов"), m_columns},      {QStringLiteral("Строк"), m_rows},
        {QStringLiteral("Промежуток X, мм"), m_gapX}, {QStringLiteral("Промежуток Y, мм"), m_gapY},
        {QStringLiteral("Поля, мм"), m_margin},
    };
    // Two fields per row, filled left to right: the seven length fields take rows 0 to 3, ending
    // at row 3, column 0. The start field goes to row 3, column 1, and copies to row 4, column 0.
    int cell = 0;
    for (const auto& [caption, edit] : cells) {
        grid->addWidget(labelled(caption, edit, nullptr, this), cell / 2, cell % 2);
        ++cell;
    }
    // The start block is built with no caption, and its label is found afterwards so refresh can
    // write the range of positions into it. The lookup may find nothing, hence the null checks.
    auto* startBlock = labelled(QString(), m_start, nullptr, this);
    m_startCaption = startBlock->findChild<QLabel*>();
    if (m_startCaption)
        m_startCaption->setObjectName(QStringLiteral("labelStartCaption"));
    grid->addWidget(startBlock, cell / 2, cell % 2);
    ++cell;
    grid->addWidget(labelled(QStringLiteral("Копий каждого"), m_copies, nullptr, this), cell / 2, cell % 2);
    // The fields at the left, the first sheet as it will print at the right.
    auto* columns = new QHBoxLayout;
    columns->setSpacing(20);
    columns->addLayout(grid, 1);
    auto* previewCard = new QFrame(this);
    previewCard->setProperty("card", true);
    auto* previewLayout = new QVBoxLayout(previewCard);
    previewLayout->setContentsMargins(12, 12, 12, 12);
    m_preview = new QLabel(previewCard);
    m_preview->setObjectName(QStringLiteral("labelPreview"));
    m_preview->setAlignment(Qt::AlignCenter);
    // The preview is a fixed square of previewSide; renderPreview scales the page to fit inside
    // it.
    m_preview->setFixedSize(previewSide, previewSide);
    m_preview->setWordWrap(true);
    AppTheme::setTone(m_preview, AppTheme::mutedTone);
    previewLayout->addWidget(m_preview, 0, Qt::AlignCenter);
    m_previewNote = new QLabel(previewCard);
    m_previewNote->setObjectName(QStringLiteral("labelPreviewNote"));
    m_previewNote->setWordWrap(true);
    m_previewNote->setFixedWidth(previewSide);
    AppTheme::setTextStyle(m_previewNote, AppTheme::TextStyle::Label);
    AppTheme::setTone(m_previewNote, AppTheme::errorTone);
    previewLayout->addWidget(m_previewNote);
    columns->addWidget(previewCard, 0, Qt::AlignTop);
    layout->addLayout(columns);

    auto* toggles = new QHBoxLayout;
    const auto toggle = [&](const QString& text, const QString& name, bool on) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(name);
        box->setChecked(on);
        connect(box, &QCheckBox::toggled, this, &LabelPrintDialog::refresh);
        toggles->addWidget(box);
        return box;
    };
    // Each toggle starts from the stored template and re-runs refresh when switched.
    m_showName = toggle(QStringLiteral("Название"), QStringLiteral("labelShowName"), stored.showName);
    m_showPrice = toggle(QStringLiteral("Цена"), QStringLiteral("labelShowPrice"), stored.showPrice);
    m_showSku = toggle(QStringLiteral("Артикул"), QStringLiteral("labelShowSku"), stored.showSku);
    m_showCode = toggle(QStringLiteral("Код текстом"), QStringLiteral("labelShowCode"), stored.showCode);
    toggles->addStretch();
    layout->addLayout(toggles);

    m_summary = hintLabel(QString(), this);
    m_summary->setObjectName(QStringLiteral("labelSummary"));
    layout->addWidget(m_summary);
    layout->addWidget(hintLabel(
        QStringLiteral("QR содержит код товара. Его можно сканировать в кассе и в строке поиска."), this));

    m_error = errorLabel(QStringLiteral("labelError"), this);
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = textButton(QStringLiteral("Отмена"), QStringLiteral("labelCancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* printButton =
        filledButton(QStringLiteral("Печатать"), QStringLiteral("print"), QStringLiteral("labelPrint"), this);
    connect(printButton, &QPushButton::clicked, this, &LabelPrintDialog::print);
    buttons->addWidget(printButton);
    layout->addLayout(buttons);
    // Run once at the end, so the counts, caption and preview match the stored template as the
    // dialog opens.
    refresh();
}

LabelTemplate LabelPrintDialog::currentTemplate() const
{
    // Built afresh from the fields' text on each call, so print uses exactly the values the
    // preview last showed.
    return LabelTemplate::fromFields(m_width->text(), m_height->text(), m_columns->text(), m_rows->text(),
                                     m_gapX->text(), m_gapY->text(), m_margin->text(), m_start->text(),
                                     m_copies->text(), m_showName->isChecked(), m_showPrice->isChecked(),
                                     m_showSku->isChecked(), m_showCode->isChecked());
}

void LabelPrintDialog::refresh()
{
    const LabelTemplate t = currentTemplate();
    if (m_startCaption)
        m_startCaption->setText(QStringLiteral("Начать с позиции (1–%1)").arg(t.slotsPerPage()));
    // Labels to print are products times copies.
    const qsizetype labels = m_products.size() * t.copies;
    // perPage is at least 1, so a template with no slots cannot divide by zero here.
    const int perPage = qMax(1, t.slotsPerPage());
    // Sheets needed, rounding up after the skipped start positions. With 5 products × 2 copies =
    // 10 labels, 12 slots per sheet and a start of 7: (6 + 10 + 11) / 12 = 2 sheets.
    const qsizetype pages = (t.startPosition - 1 + labels + perPage - 1) / perPage;
    m_summary->setText(QStringLiteral("Этикеток: %1, листов: %2 · %3×%4 мм")
                           .arg(labels)
                           .arg(pages)
                           .arg(lengthText(t.width), lengthText(t.height)));
    // Any earlier print refusal is hidden once the template changes.
    m_error->hide();
    renderPreview(t);
}

void LabelPrintDialog::renderPreview(const LabelTemplate& t)
{
    // The template's own error wins; the start range is checked only when there is none.
    QString problem = t.dialogError();
    if (problem.isEmpty() && (t.startPosition < 1 || t.startPosition > t.slotsPerPage()))
        problem = QStringLiteral("Начальная позиция должна быть от 1 до %1").arg(t.slotsPerPage());
    m_previewNote->clear();
    m_previewNote->hide();
    // With a problem, the picture is dropped and the problem text is shown instead. With no
    // products, the square is left blank.
    if (!problem.isEmpty() || m_products.isEmpty()) {
        m_preview->setPixmap(QPixmap());
        m_preview->setText(problem);
        return;
    }
    // Only the goods that reach the first sheet are drawn: a long list would cost every keystroke.
    const int room = t.slotsPerPage() - (t.startPosition - 1);
    // Products needed to fill the free slots, rounded up. With 12 slots and a start of 7, room is
    // 6; at 4 copies that is (6 + 3) / 4 = 2 products.
    const int needed = (room + t.copies - 1) / t.copies;
    // mid returns fewer products when the list is shorter than needed.
    QByteArray pdf = m_labels.buildLabels(m_products.mid(0, needed), t);
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // A PDF that does not load or has no pages leaves the preview blank, without a message.
    if (document.pageCount() < 1) {
        m_preview->setPixmap(QPixmap());
        m_preview->setText(QString());
        return;
    }
    const QSizeF points = document.pagePointSize(0);
    // The tighter of the two ratios fits the whole page within previewSide less two pixels. The
    // scale never exceeds 3, so a small sticker is not blown up past three pixels per point.
    const double scale =
        std::min({(previewSide - 2) / points.width(), (previewSide - 2) / points.height(), 3.0});
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels for sharp output on high-density screens, and kept at least 1×1 so
    // the image is never empty.
    const QSize pixels = (points * scale * ratio).toSize().expandedTo(QSize(1, 1));
    // The renderer leaves the paper transparent; paper is white, with a hairline where it ends.
    QImage paper(pixels, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, document.render(0, pixels));
    painter.setPen(AppTheme::outlineVariant());
    // The hairline runs one pixel in from the right and bottom edges, so it stays inside the
    // image.
    painter.drawRect(QRect(QPoint(0, 0), pixels - QSize(1, 1)));
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(paper);
    // Marks the pixmap as device pixels, so the label shows it at its logical size.
    pixmap.setDevicePixelRatio(ratio);
    m_preview->setText(QString());
    m_preview->setPixmap(pixmap);
    // The fit check looks at the whole product list, not only the products drawn, and its note
    // shows under a preview that still rendered.
    if (const QString fit = m_labels.fitError(t, m_products); !fit.isEmpty()) {
        m_previewNote->setText(fit);
        m_previewNote->show();
    }
}

void LabelPrintDialog::print()
{
    // A refusal thrown while printing is shown in the error line and the dialog stays open. Only a
    // completed print closes it.
    try {
        if (!m_inventory.printLabels(m_labels, m_access, m_products, currentTemplate()))
            return; // the print dialog was cancelled: the user may change something and try again
    } catch (const std::exception& error) {
        showRefusal(m_error, error);
        return;
    }
    accept();
}

} // namespace vildo
