#pragma once
// Output services layer: the book of income and expenses drawn as an A4 PDF: the title page, section I with
// its quarter, half-year, nine months and year totals, and section III or IV as the regime asks.

#include "data/services/printing_service.h"
#include "domain/tax/kudir_book.h"

#include <QByteArray>
#include <QString>

namespace vildo {

class KudirPrintService
{
public:
    explicit KudirPrintService(PrintingService& printing);

    // Through the print dialog, on A4 with 20 mm margins; false when cancelled.
    bool print(const KudirBook& book, const PrinterSettings& chosen);
    // The PDF on the page size given, or the same pages drawn onto the printer.
    QByteArray build(const KudirBook& book, const PageFormat& pageFormat, QPrinter* printer = nullptr) const;

    // "КУДиР за 2026 год".
    static QString jobName(const KudirBook& book);

private:
    PrintingService& m_printing;
};

} // namespace vildo
