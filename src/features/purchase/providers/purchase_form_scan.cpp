// Reading a supplier bill into the purchase form: the upload to the recognition service with a staged
// progress on the clock, the outcome by confidence, and the verified lines put in place.

#include "features/purchase/providers/purchase_form_provider.h"

#include "core/clock.h"
#include "core/exception_text.h"
#include "core/guarded.h"
#include "features/purchase/providers/bill_scan_run.h"
#include "features/purchase/providers/purchase_scan_steps.h"

namespace kelvora {

// Ends a scan that brought no bill: the busy flag and progress go back to idle with the reason
// shown, while the lines, the header and an earlier lastOcrResult stay as they were.
void PurchaseFormNotifier::endScan(const QString& errorMessage)
{
    update([&](PurchaseFormState& s) {
        s.isScanning = false;
        s.scanProgress = 0;
        s.scanStage.clear();
        s.errorMessage = errorMessage;
    });
}

QCoro::Task<bool> PurchaseFormNotifier::scanInvoice(QString path)
{
    // Made before the first wait, because the holder can be destroyed while the bill is being
    // read; after a wait, members may be used only once this has been checked.
    const Guarded<PurchaseFormNotifier> self(this);
    try {
        update([](PurchaseFormState& s) {
            s.isScanning = true;
            s.scanProgress = 0;
            s.scanStage = purchase_scan::kPreparing;
            s.errorMessage.reset();
        });
        // Called during the read for each progress step. Returning false reports that the holder
        // is gone, so nothing is left to show progress on.
        purchase_scan::ShowProgress show = [this, self](double progress, const QString& stage) {
            if (!self)
                return false;
            update([&](PurchaseFormState& s) {
                s.scanProgress = progress;
                s.scanStage = stage;
            });
            return true;
        };
        std::function<QCoro::Task<Result<OcrExtractResponse>>()> upload = [this, path] { return m_sources.scanInvoice(path); };
        const std::optional<Result<OcrExtractResponse>> answer =
            co_await purchase_scan::readBillWithProgress(std::move(upload), std::move(show));
        if (!self || !answer)
            co_return false;
        update([](PurchaseFormState& s) {
            s.scanProgress = 0.9;
            s.scanStage = purchase_scan::kMapping;
        });

        // A reference into `answer`, which lives until the coroutine ends, so the reply and the
        // bill read from it stay valid below.
        const Result<OcrExtractResponse>& reply = *answer;
        if (reply.isFailure()) {
            endScan(reply.failure().message);
            co_return false;
        }
        update([](PurchaseFormState& s) { s.scanProgress = 0.95; });
        const OcrExtractResponse& read = reply.data();
        if (!read.invoiceData) {
            endScan(QStringLiteral("No data extracted from invoice"));
            co_return false;
        }
        const purchase_scan::ScanOutcome outcome = purchase_scan::finishByConfidence(
            read.confidence, int(read.invoiceData->items.size()), read.extractionMethod);
        // One update, so the bill and the end of the scan appear together. The form's lines are
        // not touched here: the bill waits in lastOcrResult until replaceItemsFromVerification is
        // called with the checked lines.
        update([&](PurchaseFormState& s) {
            s.lastOcrResult = read.invoiceData;
            s.isScanning = false;
            s.scanProgress = 1;
            s.scanStage = outcome.stage;
            s.scanConfidence = read.confidence;
            if (outcome.errorMessage)
                s.errorMessage = outcome.errorMessage;
            if (outcome.successMessage)
                s.successMessage = outcome.successMessage;
        });
        co_return true;
    } catch (...) {
        // A throw from the read or from a state update becomes a message and a false result, so
        // the caller need not catch it.
        const QString why = exceptionText(std::current_exception());
        if (self)
            endScan(QStringLiteral("Unexpected error: ") + why);
        co_return false;
    }
}

void PurchaseFormNotifier::replaceItemsFromVerification(const PurchaseLines& verified)
{
    update([&](PurchaseFormState& s) {
        // An empty list becomes one blank line, because `items` must never be empty. Otherwise the
        // line objects are shared with the caller, not cloned.
        s.items = verified.empty() ? PurchaseLines{blankPurchaseLine()} : verified;
        if (s.lastOcrResult) {
            const OcrInvoiceData& bill = *s.lastOcrResult;
            // A bill read without a number leaves the reference already typed; an unreadable date
            // likewise leaves the purchase date.
            if (bill.invoiceNumber && !bill.invoiceNumber->isEmpty())
                s.invoiceReference = *bill.invoiceNumber;
            if (auto date = purchase_scan::billDate(bill.invoiceDateParsed, bill.invoiceDate))
                s.purchaseDate = *date;
        }
        // Dropped once used, so a later call without a new scan replaces only the lines and cannot
        // overwrite the header again.
        s.lastOcrResult.reset();
    });
}

QCoro::Task<void> PurchaseFormNotifier::refreshPendingOcrCount()
{
    const Guarded<PurchaseFormNotifier> self(this);
    // Stays empty when the request fails or throws, and the count shown before is then kept
    // instead of falling to 0.
    std::optional<int> count;
    try {
        const Result<int> reply = co_await m_sources.pendingOcrCount();
        if (reply.isSuccess())
            count = reply.data();
    } catch (...) {
    }
    if (self && count)
        update([&](PurchaseFormState& s) { s.pendingOcrCount = *count; });
}

} // namespace kelvora
