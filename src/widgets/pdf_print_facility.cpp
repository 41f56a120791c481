/*
 * Prints through printWithDialog and narrows its result: a failure is passed on, and any
 * SystemPrint value becomes plain success.
 */
#include "widgets/pdf_print_facility.h"

#include "services/pdf_pages.h"

namespace kelvora {

QCoro::Task<Result<void>> SystemPdfPrintFacility::print(PagedDocument document, QString jobName, QWidget* parent)
{
    const Result<SystemPrint> printed = co_await printWithDialog(parent, std::move(document), std::move(jobName));
    if (printed.isFailure())
        co_return printed.failure();
    co_return Success<void>{};
}

} // namespace kelvora
