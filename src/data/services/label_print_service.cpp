#include "data/services/label_print_service.h"

#include "core/errors.h"
#include "data/services/barcode_1d.h"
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

// Bars are laid out in the dots of a common thermal label printer, so that every module is the same
// whole number of dots on paper: 2 dots (0.25 mm) is the narrowest module an ordinary scanner reads
// well, 3 dots is a little over the nominal EAN module.
constexpr double printerDpi = 203;
constexpr double dot = 72 / printerDpi;
constexpr int narrowestModule = 2;
constexpr int widestModule = 3;
constexpr double shortestBarsMm = 6;
constexpr double tallestBarsMm = 12;
// What a label is sized for before the goods are known: an EAN-13 with its quiet zones.
constexpr int typicalModules = 11 + 95 + 7;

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

// Weighed and measured goods are priced per kilogram, litre or metre, and the label says so.
QString priceText(const Product& product)
{
    QString text = product.priceMoney().format(false) + QChar(0x00A0) + QStringLiteral("руб.");
    if (product.soldInFractions())
        text += QLatin1Char('/') + product.unit().trimmed();
    return text;
}

// The heights of the texts a label shows, top to bottom, for a label of the given inner width.
struct LabelTexts
{
    double name = 0;
    double price = 0;
    double sku = 0;
    double digits = 0; // the code in plain figures under its bars
    double gap = 0;    // keeps the texts off the bars
    double total() const { return name + price + sku + gap; }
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
    if (t.showPrice || t.showSku)
        heights.gap = nameGap;
    if (t.showCode)
        heights.digits = QFontMetricsF(sized(regular, 6), &pointDevice()).height();
    return heights;
}

// The side of the QR code: as the layout asks, shrunk to the room the texts and the shortest bars leave.
double qrSide(const LabelTemplate& t, const LabelTexts& texts)
{
    const double w = units::mm(t.width);
    const double h = units::mm(t.height);
    const double inner = 2 * (padding + borderWidth);
    return std::min({0.55 * w, 0.55 * h, w - inner,
                     h - inner - texts.total() - units::mm(shortestBarsMm) - texts.digits});
}

// The bars take what the QR code leaves, up to the height a scanner needs no more of.
double barsHeight(const LabelTemplate& t, const LabelTexts& texts, double qr)
{
    const double room = units::mm(t.height) - 2 * (padding + borderWidth) - texts.total() - qr - texts.digits;
    return std::clamp(room, 0.0, units::mm(tallestBarsMm));
}

// Dots a module of these bars is wide on a label of this width; the quiet zones may take the label's
// inner space, not its border. 0 when not even one dot a module fits.
int moduleDots(int modulesWithQuietZones, const LabelTemplate& t)
{
    const double room = units::mm(t.width) - 2 * (borderWidth + dot);
    return std::min(widestModule, int(std::floor(room / (modulesWithQuietZones * dot))));
}

// The widest code of these goods, quiet zones included.
int widestCode(const QList<Product>& products)
{
    int widest = products.isEmpty() ? typicalModules : 0;
    for (const Product& product : products)
        widest = std::max(widest, LinearBarcode::encode(product.barcode()).widthWithQuietZones());
    return widest;
}

// The bars in whole printer dots counted from the page's corner, never smoothed at their edges; under
// them the figures, an EAN's in its groups between the guards, which run down between them.
void drawBars(QPainter& painter, const LinearBarcode& barcode, int dots, double centre, double top,
              double height, const QFont& font, double digitsHeight)
{
    const double module = dots * dot;
    const double start = std::round((centre - barcode.widthWithQuietZones() * module / 2) / dot) * dot;
    const double left = start + barcode.quietLeft * module;
    const double guards = digitsHeight / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int i = 0; i < barcode.width();) {
        int end = i + 1;
        while (end < barcode.width() && barcode.dark(end) == barcode.dark(i) &&
               barcode.isGuard(end) == barcode.isGuard(i))
            ++end;
        if (barcode.dark(i)) {
            const double extra = barcode.isGuard(i) ? guards : 0;
            painter.drawRect(QRectF(left + i * module, top, (end - i) * module, height + extra));
        }
        i = end;
    }
    painter.restore();
    if (digitsHeight <= 0)
        return;
    painter.setFont(font);
    const auto figures = [&](int from, int to, const QString& text) {
        painter.drawText(QRectF(left + from * module, top + height, (to - from) * module, digitsHeight),
                         int(Qt::AlignCenter), text);
    };
    const QString& text = barcode.text;
    switch (barcode.kind) {
    case LinearBarcode::Kind::Ean13:
        figures(-barcode.quietLeft, 0, text.left(1));
        figures(3, 45, text.mid(1, 6));
        figures(50, 92, text.mid(7));
        break;
    case LinearBarcode::Kind::Ean8:
        figures(3, 31, text.left(4));
        figures(36, 64, text.mid(4));
        break;
    default:
        figures(0, barcode.width(), text);
        break;
    }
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

QString LabelPrintService::fitError(const LabelTemplate& t, const QList<Product>& products) const
{
    const LabelTexts texts = textHeights(t, m_printing.font(false), m_printing.font(true));
    const int widest = widestCode(products);
    if (qrSide(t, texts) >= units::mm(minimumQrMm) - 1e-9 && moduleDots(widest, t) >= narrowestModule)
        return {};
    // The smallest label that holds readable codes with these texts: the QR code is at most 0.55 of each
    // side, the bars need their narrowest modules across and their shortest height down.
    const double inner = 2 * (padding + borderWidth);
    const double qr = units::mm(minimumQrMm);
    const double bars = widest * narrowestModule * dot + 2 * (borderWidth + dot);
    const double width = std::max({qr / 0.55, qr + inner, bars});
    const double height =
        std::max(qr / 0.55, qr + inner + texts.total() + units::mm(shortestBarsMm) + texts.digits);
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
        if (LinearBarcode::encode(product.barcode()).isNull())
            throw UserError(QStringLiteral("Код товара «%1» не напечатать штрихкодом: в нём могут быть "
                                           "только латинские буквы, цифры и знаки")
                                .arg(product.name()));
    }
    checkTemplate(t);
    if (t.startPosition < 1 || t.startPosition > t.slotsPerPage())
        throw UserError(QStringLiteral("Начальная позиция должна быть от 1 до %1").arg(t.slotsPerPage()));
    if (const QString error = fitError(t, products); !error.isEmpty())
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
    const double bars = barsHeight(t, texts, side);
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
        double y = top + (h - (texts.total() + side + bars + texts.digits)) / 2;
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
            line(priceText(*product), sized(bold, 10), texts.price);
        if (t.showSku && !product->sku().trimmed().isEmpty())
            line(QStringLiteral("Арт. ") + product->sku(), sized(regular, 6), texts.sku);
        else if (t.showSku)
            y += texts.sku;
        y += texts.gap;
        const LinearBarcode barcode = LinearBarcode::encode(product->barcode());
        if (const int dots = moduleDots(barcode.widthWithQuietZones(), t); dots > 0 && !barcode.isNull())
            drawBars(painter, barcode, dots, left + w / 2, y, bars, sized(regular, 6), texts.digits);
    }
    return canvas.finish();
}

} // namespace vildo
