#include "widgets/pdf_print_facility.h"

#include "services/pdf_pages.h"

namespace kelvora {

Result<void> SystemPdfPrintFacility::print(const QByteArray& pdf, const QString& jobName, QWidget* parent)
{
    const Result<SystemPrint> printed = printPdfWithDialog(parent, pdf, jobName);
    if (printed.isFailure())
        return printed.failure();
    return Success<void>{};
}

} // namespace kelvora
