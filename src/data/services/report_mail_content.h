#pragma once
// Output services layer: what a mailed report carries, taken from the control report of its period.

#include "data/repositories/vildo_repository.h"
#include "data/services/report_delivery_service.h"
#include "data/services/report_document_service.h"

namespace vildo {

// The figures and the PDF of the control report of the request's days.
ReportMailContent reportMailContent(VildoRepository& repository, const ReportDocumentService& documents,
                                    const ReportMailRequest& request);

} // namespace vildo
