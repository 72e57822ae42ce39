#include "data/services/printing_service.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace vildo {

namespace {

const QStringList windowsRegular = {QStringLiteral("C:/Windows/Fonts/arial.ttf"),
                                    QStringLiteral("C:/Windows/Fonts/segoeui.ttf")};
const QStringList windowsBold = {QStringLiteral("C:/Windows/Fonts/arialbd.ttf"),
                                 QStringLiteral("C:/Windows/Fonts/segoeui.ttf")};
const QString embeddedRegular = QStringLiteral(":/fonts/PTS55F.ttf");
const QString embeddedBold = QStringLiteral(":/fonts/PTS75F.ttf");

// The family of a font file, added to the application once.
std::optional<QString> familyOf(const QString& path)
{
    static QHash<QString, QString> loaded;
    if (const auto found = loaded.constFind(path); found != loaded.constEnd())
        return *found;
    if (!QFile::exists(path))
        return std::nullopt;
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return std::nullopt;
    loaded.insert(path, families.first());
    return families.first();
}

QPageLayout layoutOf(const PageFormat& format)
{
    return QPageLayout(
        QPageSize(QSizeF(format.width, format.height), QPageSize::Point), QPageLayout::Portrait,
        QMarginsF(format.marginLeft, format.marginTop, format.marginRight, format.marginBottom),
        QPageLayout::Point);
}

PageFormat formatOf(const QPageLayout& layout)
{
    const QSizeF size = layout.fullRect(QPageLayout::Point).size();
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    return {size.width(), size.height(), margins.left(), margins.top(), margins.right(), margins.bottom()};
}

// Draws each page of the PDF onto the printer at the printer's own resolution.
bool renderToPrinter(QPrinter& printer, const QByteArray& pdf)
{
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect target = printer.pageLayout().fullRectPixels(printer.resolution());
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0)
            printer.newPage();
        const QImage image = document.render(page, target.size());
        painter.drawImage(QRect(QPoint(0, 0), target.size()), image);
    }
    painter.end();
    return true;
}

void prepare(QPrinter& printer, const QString& jobName, const PageFormat& format, bool usePrinterSettings)
{
    printer.setDocName(jobName);
    printer.setFullPage(true);
    if (!usePrinterSettings)
        printer.setPageLayout(layoutOf(format));
    else if (printer.pageLayout().fullRect(QPageLayout::Point).isEmpty())
        printer.setPageLayout(layoutOf(format));
}

} // namespace

PageFormat PageFormat::a4(double margin)
{
    return withMargins(units::mm(210), units::mm(297), margin);
}

PageFormat PageFormat::withMargins(double width, double height, double margin)
{
    return {width, height, margin, margin, margin, margin};
}

std::optional<QList<PrinterInfo>> QtPrintPlatform::printers()
{
    QList<PrinterInfo> result;
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        result.append({.url = info.printerName(),
                       .name = info.description().isEmpty() ? info.printerName() : info.description(),
                       .model = info.makeAndModel(),
                       .location = info.location(),
                       .isDefault = info.isDefault() || info.printerName() == defaultName,
                       .isAvailable = info.state() != QPrinter::Error});
    }
    return result;
}

bool QtPrintPlatform::printDirect(const PrinterInfo& printerInfo, const QString& jobName,
                                  const PageFormat& format, const LayoutCallback& layout,
                                  bool usePrinterSettings)
{
    // An unknown name would be ignored silently and the job would go to the default printer.
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerInfo.url);
    if (info.isNull())
        return false;
    QPrinter printer(info, QPrinter::HighResolution);
    prepare(printer, jobName, format, usePrinterSettings);
    return renderToPrinter(printer, layout(formatOf(printer.pageLayout())));
}

bool QtPrintPlatform::printWithDialog(const QString& jobName, const PageFormat& format,
                                      const LayoutCallback& layout, bool usePrinterSettings)
{
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, jobName, format, usePrinterSettings);
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(jobName);
    bool printed = false;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
        printed = renderToPrinter(*target, layout(formatOf(target->pageLayout())));
    });
    return dialog.exec() == QDialog::Accepted && printed;
}

PrintingService::PrintingService(std::shared_ptr<PrintPlatform> platform,
                                 std::optional<QStringList> regularFontFiles,
                                 std::optional<QStringList> boldFontFiles)
    : m_platform(std::move(platform)), m_regularFontFiles(regularFontFiles.value_or(windowsRegular)),
      m_boldFontFiles(boldFontFiles.value_or(windowsBold))
{
}

QList<PrinterInfo> PrintingService::listPrinters()
{
    const auto listed = m_platform->printers();
    if (!listed)
        return {};
    QList<PrinterInfo> printers;
    for (const PrinterInfo& printer : *listed) {
        if (printer.isAvailable)
            printers.append(printer);
    }
    std::stable_sort(printers.begin(), printers.end(), [](const PrinterInfo& a, const PrinterInfo& b) {
        if (a.isDefault != b.isDefault)
            return a.isDefault;
        return a.name < b.name;
    });
    return printers;
}

bool PrintingService::printDocument(const PageFormat& format, const QString& jobName,
                                    const LayoutCallback& layout, const QMap<QString, QString>& settings,
                                    bool direct, bool usePrinterSettings)
{
    const QString url = settings.value(QStringLiteral("printer_url"));
    if (direct && !url.isEmpty()) {
        for (const PrinterInfo& printer : listPrinters()) {
            if (printer.url == url)
                return m_platform->printDirect(printer, jobName, format, layout, usePrinterSettings);
        }
    }
    // No printer chosen, or the chosen one is gone: the user picks one.
    return m_platform->printWithDialog(jobName, format, layout, usePrinterSettings);
}

QFont PrintingService::font(bool bold) const
{
    std::optional<QString> family;
    for (const QString& path : bold ? m_boldFontFiles : m_regularFontFiles) {
        if ((family = familyOf(path)))
            break;
    }
    // The built-in PT Sans: a font without Cyrillic letters would print the shop's Russian as boxes.
    if (!family)
        family = familyOf(bold ? embeddedBold : embeddedRegular);
    QFont font(family.value_or(QStringLiteral("PT Sans")));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferMatch);
    return font;
}

} // namespace vildo
