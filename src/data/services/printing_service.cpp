/*
 * Joins the print platform to the rest of the program. PrintingService filters and orders the
 * platform's printers and sends a document straight to the chosen one when it is listed, otherwise
 * through the preview dialog. It also picks the fonts documents use. QtPrintPlatform answers with
 * Qt: both of its paths call prepare to set the job name and a full-page layout of the document's
 * size, then paint, which runs the layout callback on the printer and reads the printer's state.
 * Font files load through one cache, keyed by path.
 */
#include "data/services/printing_service.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <exception>

namespace vildo {

namespace {

// The first file that exists wins; Segoe UI stands behind Arial in both lists.
const QStringList windowsRegular = {QStringLiteral("C:/Windows/Fonts/arial.ttf"),
                                    QStringLiteral("C:/Windows/Fonts/segoeui.ttf")};
const QStringList windowsBold = {QStringLiteral("C:/Windows/Fonts/arialbd.ttf"),
                                 QStringLiteral("C:/Windows/Fonts/segoeui.ttf")};
const QString embeddedRegular = QStringLiteral(":/fonts/PTS55F.ttf");
const QString embeddedBold = QStringLiteral(":/fonts/PTS75F.ttf");

// The family of a font file, added to the application once.
std::optional<QString> familyOf(const QString& path)
{
    // One static cache for every service. Only successful loads are stored, so a missing file is
    // checked again on each call.
    static QHash<QString, QString> loaded;
    if (const auto found = loaded.constFind(path); found != loaded.constEnd())
        return *found;
    if (!QFile::exists(path))
        return std::nullopt;
    const int id = QFontDatabase::addApplicationFont(path);
    // A negative id means Qt could not load the file.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return std::nullopt;
    loaded.insert(path, families.first());
    return families.first();
}

} // namespace

PageFormat PageFormat::a4(double margin)
{
    // 210 by 297 mm is about 595.3 by 841.9 points; the margin is already in points.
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
    // An empty list here means no printers, not a failure to list them.
    return result;
}

bool QtPrintPlatform::printDirect(const PrinterInfo& printerInfo, const QString& jobName,
                                  const PageFormat& format, const LayoutCallback& layout, bool)
{
    // An unknown name would be ignored silently and the job would go to the default printer.
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerInfo.url);
    // Returns false without printing.
    if (info.isNull())
        return false;
    QPrinter printer(info, QPrinter::HighResolution);
    return send(printer, jobName, format, layout);
}

bool QtPrintPlatform::printWithDialog(const QString& jobName, const PageFormat& format,
                                      const LayoutCallback& layout, bool)
{
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, jobName, format);
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(jobName);
    // Holds the result of the latest paint request, since the preview dialog can ask for pages
    // more than once.
    bool printed = false;
    std::exception_ptr failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        // Nothing may be thrown through Qt's signal: the dialog closes and the failure goes on after it.
        try {
            printed = paint(*target, format, layout);
        } catch (...) {
            failure = std::current_exception();
            // Queued, so the dialog closes after this slot has returned.
            QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
        }
    });
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The layout's exception reaches the caller only after exec has returned, outside Qt's event
    // loop.
    if (failure)
        std::rethrow_exception(failure);
    // A cancelled dialog gives false even when the preview painted without error.
    return accepted && printed;
}

void QtPrintPlatform::prepare(QPrinter& printer, const QString& jobName, const PageFormat& format)
{
    printer.setDocName(jobName);
    printer.setFullPage(true);
    // Set before the dialog too, so the preview and the printer's properties show the document's paper.
    QPageLayout layout(QPageSize(QSizeF(format.width, format.height), QPageSize::Point),
                       QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    layout.setMode(QPageLayout::FullPageMode);
    printer.setPageLayout(layout);
}

bool QtPrintPlatform::send(QPrinter& printer, const QString& jobName, const PageFormat& format,
                           const LayoutCallback& layout)
{
    prepare(printer, jobName, format);
    return paint(printer, format, layout);
}

bool QtPrintPlatform::paint(QPrinter& printer, const PageFormat& format, const LayoutCallback& layout)
{
    // An invalid printer gives false before the layout is run.
    if (!printer.isValid())
        return false;
    // With a printer given, the callback draws onto it, and the bytes it returns are ignored.
    layout(format, &printer);
    return printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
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
    // When the platform cannot list printers, printDocument falls through to the dialog.
    if (!listed)
        return {};
    QList<PrinterInfo> printers;
    for (const PrinterInfo& printer : *listed) {
        if (printer.isAvailable)
            printers.append(printer);
    }
    // A stable sort: the default comes first, then names in QString order. Equal names keep the
    // platform's order.
    std::stable_sort(printers.begin(), printers.end(), [](const PrinterInfo& a, const PrinterInfo& b) {
        if (a.isDefault != b.isDefault)
            return a.isDefault;
        return a.name < b.name;
    });
    return printers;
}

bool PrintingService::printDocument(const PageFormat& format, const QString& jobName,
                                    const LayoutCallback& layout, const PrinterSettings& chosen, bool direct,
                                    bool usePrinterSettings)
{
    const QString& url = chosen.printerUrl;
    if (direct && !url.isEmpty()) {
        // Only printers listed as available are searched, so a chosen printer that reports an
        // error leads to the dialog.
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
        // Stops at the first file whose family loads.
        if ((family = familyOf(path)))
            break;
    }
    // The built-in PT Sans: a font without Cyrillic letters would print the shop's Russian as boxes.
    if (!family)
        family = familyOf(bold ? embeddedBold : embeddedRegular);
    // When even the built-in files fail to load, the font is asked for by family name alone.
    QFont font(family.value_or(QStringLiteral("PT Sans")));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferMatch);
    return font;
}

} // namespace vildo
