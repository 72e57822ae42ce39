#pragma once
// Output services layer: the one place where the program meets the printers.

#include "domain/settings/settings_records.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;

namespace vildo {

namespace units {
// PDF points per millimetre.
constexpr double pointsPerMm = 72.0 / 25.4;
constexpr double mm(double millimetres)
{
    return millimetres * pointsPerMm;
}
} // namespace units

// A printer as the platform reports it.
struct PrinterInfo
{
    QString url;  // what identifies it
    QString name; // what is shown; the url when the platform gives none
    QString model = {};
    QString location = {};
    QString comment = {};
    bool isDefault = false;
    bool isAvailable = true;
};

// A page and its margins, in PDF points.
struct PageFormat
{
    double width = 0;
    double height = 0;
    double marginLeft = 0;
    double marginTop = 0;
    double marginRight = 0;
    double marginBottom = 0;

    static PageFormat a4(double margin);
    static PageFormat withMargins(double width, double height, double margin);
    double contentWidth() const { return width - marginLeft - marginRight; }
    double contentHeight() const { return height - marginTop - marginBottom; }
};

// Draws the document on the page format given: into PDF bytes, returned, when printer is null; otherwise
// straight onto that printer (nothing returned), each page sized as the document's own.
using LayoutCallback = std::function<QByteArray(const PageFormat& format, QPrinter* printer)>;

// The operating system's print services, behind a seam so that tests answer for them.
class PrintPlatform
{
public:
    virtual ~PrintPlatform() = default;
    // Absent when the platform cannot list printers at all.
    virtual std::optional<QList<PrinterInfo>> printers() = 0;
    // Sends the document straight to the printer; true when the job was handed over. The page is the
    // document's own on every path; usePrinterSettings leaves the printer's other settings (tray, copies,
    // sides) as the printer has them.
    virtual bool printDirect(const PrinterInfo& printer, const QString& jobName, const PageFormat& format,
                             const LayoutCallback& layout, bool usePrinterSettings) = 0;
    // The system print dialog with a preview; false when the user cancelled.
    virtual bool printWithDialog(const QString& jobName, const PageFormat& format,
                                 const LayoutCallback& layout, bool usePrinterSettings) = 0;
};

// The platform through Qt Print Support: QPrinterInfo for the list; the document is drawn onto the
// QPrinter itself, so the printer gets vector pages with text, of the document's own size.
class QtPrintPlatform : public PrintPlatform
{
public:
    std::optional<QList<PrinterInfo>> printers() override;
    bool printDirect(const PrinterInfo& printer, const QString& jobName, const PageFormat& format,
                     const LayoutCallback& layout, bool usePrinterSettings) override;
    bool printWithDialog(const QString& jobName, const PageFormat& format, const LayoutCallback& layout,
                         bool usePrinterSettings) override;

    // The steps both paths take, open to tests with a printer that writes a PDF file.
    // The job's name and the document's own page, whatever paper the printer had.
    static void prepare(QPrinter& printer, const QString& jobName, const PageFormat& format);
    // Draws the document onto the printer: what the preview asks for and what the direct path sends.
    // False when the printer failed; a failure of the layout is passed on.
    static bool paint(QPrinter& printer, const PageFormat& format, const LayoutCallback& layout);
    // The direct path once the printer is found: prepare, then paint.
    static bool send(QPrinter& printer, const QString& jobName, const PageFormat& format,
                     const LayoutCallback& layout);
};

// Lists printers, prints a PDF straight to the chosen printer or through the dialog, and gives the fonts
// every document is drawn with.
class PrintingService
{
public:
    // fontFiles: the regular and the bold files to try first; empty means the Windows fonts folder's.
    explicit PrintingService(std::shared_ptr<PrintPlatform> platform = std::make_shared<QtPrintPlatform>(),
                             std::optional<QStringList> regularFontFiles = std::nullopt,
                             std::optional<QStringList> boldFontFiles = std::nullopt);

    // Default printer first, then by name; unavailable printers left out; empty when none can be listed.
    QList<PrinterInfo> listPrinters();
    // Direct to the chosen printer when asked and that printer is listed and available; the dialog
    // otherwise.
    bool printDocument(const PageFormat& format, const QString& jobName, const LayoutCallback& layout,
                       const PrinterSettings& printer, bool direct = false,
                       bool usePrinterSettings = true);
    // The first font file that exists, else the PT Sans built into the program: never a font without
    // Cyrillic letters.
    QFont font(bool bold = false) const;

private:
    std::shared_ptr<PrintPlatform> m_platform;
    QStringList m_regularFontFiles;
    QStringList m_boldFontFiles;
};

} // namespace vildo
