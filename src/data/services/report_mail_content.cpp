/*
 * Builds what one mailed report carries from a single control report of the request's days. The
 * summary's money figures, top products and low-stock products go into the letter's figures, and
 * the document service renders the PDF from that same report, so the figures and the attachment
 * agree.
 */
#include "data/services/report_mail_content.h"

namespace vildo {

ReportMailContent reportMailContent(VildoRepository& repository, const ReportDocumentService& documents,
                                    const ReportMailRequest& request)
{
    const ControlReport report =
        repository.controlReport(QDateTime(request.from, QTime(0, 0)), QDateTime(request.to, QTime(0, 0)));
    const ReportSummary& summary = report.summary;
    ReportMailContent content;
    content.figures = {.revenue = summary.revenueMoney(),
                       .cost = summary.costMoney(),
                       .profit = summary.profitMoney(),
                       .salesCount = summary.salesCount,
                       .avgCheck = summary.avgCheckMoney(),
                       .stockValue = summary.stockValue,
                       .productCount = summary.productCount};
    for (const TopProduct& top : summary.topProducts)
        content.figures.topProducts.append({top.name, top.quantity, top.revenueMoney});
    for (const Product& product : summary.lowStock)
        content.figures.lowStock.append({product.name(), product.stock(), product.minStock(), product.unit()});
    // No printer is passed, so the default A4 document comes back as PDF bytes.
    content.pdf = documents.buildReport(report, request.sections, request.shop);
    return content;
}

} // namespace vildo
