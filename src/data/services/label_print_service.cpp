#include "data/services/label_print_service.h"

#include "core/errors.h"
#include "data/services/pdf_canvas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vildo {

namespace {

constexpr double borderWidth = 0.45;
constexpr double padding = 5;
constexpr double nameGap = 2;
constexpr int quietZone = 4;

// A device measuring at 72 dots an inch, so one unit is one point as on the PDF page.
const QImage& pointDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

QFont sized(QFont font, double points)
{
    font.setPointSizeF(points);
    return font;
}

QString priceText(Money price)
{
    return price.format(false) + QChar(0x00A0) + QStringLiteral("руб.");
}

// The heights of the texts a label shows, top to bottom, for a label of the given inner width.
struct LabelTexts
{
    double name = 0;
    double price = 0;
    double sku = 0;
    double code = 0;
    double total() const { return name + price + sku + code; }
};

LabelTexts textHeights(const LabelTemplate& t, const QFont& regular, const QFont& bold)
{
    LabelTexts heights;
    if (t.showName)
        heights.name = 2 * QFontMetricsF(sized(bold, 8), &pointDevice()).lineSpacing() + nameGap;
    if (t.showPrice)
        heights.price = QFontMetricsF(sized(bold, 10), &pointDevice()).height();
    if (t.showSku)
        heights.sku = QFontMetricsF(sized(regular, 6), &pointDevice()).height();
    if (t.showCode)
        heights.code = QFontMetricsF(sized(regular, 5), &pointDevice()).height();
    return heights;
}

// The side of the QR code: as the layout asks, shrunk to the room the texts leave.
double qrSide(const LabelTemplate& t, const LabelTexts& texts)
{
    const double w = units::mm(t.width);
    const double h = units::mm(t.height);
    const double inner = 2 * (padding + borderWidth);
    return std::min({0.55 * w, 0.55 * h, w - inner, h - inner - texts.total()});
}

// Up to two lines of the name, the second shortened with an ellipsis when the name is longer.
QStringList nameLines(const QString& name, const QFont& font, double width)
{
    QTextLayout layout(name, font, const_cast<QImage*>(&pointDevice()));
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines << name.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.size() > 2) {
        const QString rest = QStringList(lines.mid(1)).join(QLatin1Char(' '));
        lines = {lines[0], QFontMetricsF(font, &pointDevice()).elidedText(rest, Qt::ElideRight, width)};
    }
    return lines;
}

void drawQr(QPainter& painter, const QString& text, const QRectF& box)
{
    const QrMatrix matrix = QrMatrix::encode(text);
    if (matrix.size == 0)
        return;
    const double module = box.width() / (matrix.size + 2 * quietZone);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size; ++x) {
            if (matrix.at(x, y)) {
                // A hair larger than a module, so neighbouring squares never leave a seam when printed.
                painter.drawRect(QRectF(box.left() + (x + quietZone) * module,
                                        box.top() + (y + quietZone) * module, module + 0.01, module + 0.01));
            }
        }
    }
    painter.setBrush(Qt::NoBrush);
}

} // namespace

QrMatrix QrMatrix::encode(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    QrMatrix matrix;
    if (!code)
        return matrix;
    matrix.size = code->width;
    matrix.dark.resize(matrix.size * matrix.size);
    for (int i = 0; i < matrix.size * matrix.size; ++i)
        matrix.dark[i] = (code->data[i] & 1) != 0;
    return matrix;
}

LabelPrintService::LabelPrintService(PrintingService& printing) : m_printing(printing) {}

PageFormat LabelPrintService::pageFormat(const LabelTemplate& t)
{
    return PageFormat::withMargins(units::mm(t.sheetWidthMm()), units::mm(t.sheetHeightMm()), 0);
}

void LabelPrintService::checkTemplate(const LabelTemplate& t)
{
    if (const QString error = t.dialogError(); !error.isEmpty())
        throw UserError(error);
    if (t.copies < 1 || t.copies > LabelTemplate::maxCopies)
        throw UserError(QStringLiteral("Копий каждого должно быть от 1 до 100"));
}

QString LabelPrintService::fitError(const LabelTemplate& t) const
{
    const LabelTexts texts = textHeights(t, m_printing.font(false), m_printing.font(true));
    if (qrSide(t, texts) >= units::mm(minimumQrMm) - 1e-9)
        return {};
    // The smallest label that holds a readable code with these texts: the code is at most 0.55 of each side.
    const double inner = 2 * (padding + borderWidth);
    const double qr = units::mm(minimumQrMm);
    const double width = std::max(qr / 0.55, qr + inner);
    const double height = std::max(qr / 0.55, qr + inner + texts.total());
    return QStringLiteral("Этикетка мала для выбранных надписей — нужна не меньше %1×%2 мм")
        .arg(std::ceil(width / units::pointsPerMm))
        .arg(std::ceil(height / units::pointsPerMm));
}

bool LabelPrintService::printLabels(const QList<Product>& products, const PrinterSettings& chosen,
                                    const LabelTemplate& t)
{
    if (products.isEmpty())
        throw UserError(QStringLiteral("Выберите товары для печати"));
    for (const Product& product : products) {
        if (product.barcode().trimmed().isEmpty())
            throw UserError(QStringLiteral("Сначала создайте код для товара «%1»").arg(product.name()));
    }
    checkTemplate(t);
    if (t.startPosition < 1 || t.startPosition > t.slotsPerPage())
        throw UserError(QStringLiteral("Начальная позиция должна быть от 1 до %1").arg(t.slotsPerPage()));
    if (const QString error = fitError(t); !error.isEmpty())
        throw UserError(error);
    const bool direct = !chosen.printerUrl.isEmpty();
    return m_printing.printDocument(
        pageFormat(t), QStringLiteral("QR-этикетки товаров"),
        [this, products, t](const PageFormat&, QPrinter* printer) {
            return buildLabels(products, t, printer);
        },
        chosen, direct, false);
}

QByteArray LabelPrintService::buildLabels(const QList<Product>& products, const LabelTemplate& t,
                                          QPrinter* printer) const
{
    checkTemplate(t);
    const QFont regular = m_printing.font(false);
    const QFont bold = m_printing.font(true);
    const LabelTexts texts = textHeights(t, regular, bold);

    // Held within the first sheet: a start past it would only allocate blank pages (printLabels refuses it).
    QList<const Product*> sheet(std::clamp(t.startPosition - 1, 0, t.slotsPerPage() - 1), nullptr);
    for (const Product& product : products) {
        for (int copy = 0; copy < t.copies; ++copy)
            sheet.append(&product);
    }
    const int perPage = std::max(t.slotsPerPage(), 1);
    while (sheet.isEmpty() || sheet.size() % perPage != 0)
        sheet.append(nullptr);

    const PageFormat format = pageFormat(t);
    PdfCanvas canvas(format, QStringLiteral("QR-этикетки товаров"), printer);
    QPainter& painter = canvas.painter();
    const double w = units::mm(t.width);
    const double h = units::mm(t.height);
    const double side = std::max(qrSide(t, texts), 0.0);
    for (int index = 0; index < sheet.size(); ++index) {
        if (index > 0 && index % perPage == 0)
            canvas.newPage();
        const Product* product = sheet[index];
        if (!product)
            continue;
        const int position = index % perPage;
        const double left = units::mm(t.margin + (position % t.labelColumns) * (t.width + t.gapX));
        const double top = units::mm(t.margin + (position / t.labelColumns) * (t.height + t.gapY));
        painter.setPen(QPen(Qt::black, borderWidth));
        painter.drawRect(
            QRectF(left + borderWidth / 2, top + borderWidth / 2, w - borderWidth, h - borderWidth));

        const double innerLeft = left + borderWidth + padding;
        const double innerWidth = w - 2 * (borderWidth + padding);
        // The column is centred in the box as a whole.
        double y = top + (h - (texts.total() + side)) / 2;
        painter.setPen(Qt::black);
        if (t.showName) {
            painter.setFont(sized(bold, 8));
            const double line = QFontMetricsF(painter.font(), painter.device()).lineSpacing();
            const QStringList lines = nameLines(product->name(), painter.font(), innerWidth);
            const double used = lines.size() * line;
            double lineTop = y + (texts.name - nameGap - used);
            for (const QString& text : lines) {
                painter.drawText(QRectF(innerLeft, lineTop, innerWidth, line), int(Qt::AlignCenter), text);
                lineTop += line;
            }
            y += texts.name;
        }
        drawQr(painter, product->barcode(), QRectF(left + (w - side) / 2, y, side, side));
        y += side;
        painter.setPen(Qt::black);
        const auto line = [&](const QString& text, const QFont& font, double height) {
            painter.setFont(font);
            painter.drawText(QRectF(innerLeft, y, innerWidth, height), int(Qt::AlignCenter), text);
            y += height;
        };
        if (t.showPrice)
            line(priceText(product->priceMoney()), sized(bold, 10), texts.price);
        if (t.showSku && !product->sku().trimmed().isEmpty())
            line(QStringLiteral("Арт. ") + product->sku(), sized(regular, 6), texts.sku);
        else if (t.showSku)
            y += texts.sku;
        if (t.showCode)
            line(product->barcode(), sized(regular, 5), texts.code);
    }
    return canvas.finish();
}

} // namespace vildo
