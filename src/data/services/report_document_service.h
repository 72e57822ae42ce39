#pragma once
// Output services layer: the control report of a period as a printed document.

#include "core/app_clock.h"
#include "data/services/printing_service.h"
#include "domain/reports/report_records.h"
#include "domain/reports/report_section.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace vildo {

// Turns a control report into a PDF with the chosen sections, for the printer and for the mailed report.
class ReportDocumentService
{
public:
    explicit ReportDocumentService(PrintingService& printing,
                                   std::shared_ptr<const AppClock> clock = std::make_shared<AppClock>());

    // The document; the page's own margins are those of the report, whatever the format says. With a
    // printer the pages are drawn onto it and nothing is returned.
    QByteArray buildReport(const ControlReport& report, const QList<ReportSection>& sections,
                           const ShopRequisites& shop,
                           const PageFormat& format = PageFormat::a4(units::mm(20)),
                           QPrinter* printer = nullptr) const;
    // Through the print dialog; false when the user cancelled it.
    bool printReport(const ControlReport& report, const QList<ReportSection>& sections,
                     const ShopRequisites& shop);

    // "1 234,50 руб."; a negative amount starts with a minus sign.
    static QString moneyText(Money amount);

private:
    PrintingService& m_printing;
    std::shared_ptr<const AppClock> m_clock;
};

} // namespace vildo
