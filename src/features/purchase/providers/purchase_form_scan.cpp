// Reading a supplier bill into the purchase form: the upload to the recognition service with a staged
// progress on the clock, the outcome by confidence, and the verified lines put in place.

#include "features/purchase/providers/purchase_form_provider.h"

#include "core/clock.h"
#include "core/exception_text.h"
#include "core/guarded.h"
#include "features/purchase/providers/bill_scan_run.h"
#include "features/purchase/providers/purchase_scan_steps.h"

namespace kelvora {

void PurchaseFormNotifier::endScan(const QString& errorMessage)
{
    update([&](PurchaseFormState& s) {
        s.isScanning = false;
        s.scanProgress = 0;
        s.scanStage.clear();
        s.errorMessage = errorMessage;
    });
}

QCoro::Task<bool> PurchaseFormNotifier::easeProgress(double target, QString stage)
{
    const Guarded<PurchaseFormNotifier> self(this);
    // Named before the wait: GCC 12 mishandles temporaries inside co_await.
    std::function<bool(double)> show = [this, self, stage](double value) {
        if (!self)
            return false;
        update([&](PurchaseFormState& s) {
            s.scanProgress = value;
            s.scanStage = stage;
        });
        return true;
    };
    const bool shown = co_await purchase_scan::ease(state().scanProgress, target, std::move(show));
    co_return shown;
}

QCoro::Task<bool> PurchaseFormNotifier::scanInvoice(QString path)
{
    const Guarded<PurchaseFormNotifier> self(this);
    try {
        update([](PurchaseFormState& s) {
            s.isScanning = true;
            s.scanProgress = 0;
            s.scanStage = purchase_scan::kPreparing;
            s.errorMessage.reset();
        });
        if (!co_await easeProgress(purchase_scan::kPreparedAt, purchase_scan::kPreparing))
            co_return false;
        if (!co_await easeProgress(purchase_scan::kUploadedAt, purchase_scan::kUploading))
            co_return false;

        update([](PurchaseFormState& s) {
            s.scanProgress = purchase_scan::kUploadedAt;
            s.scanStage = purchase_scan::stageTexts().first();
        });
        std::function<bool(int)> tick = [this, self](int n) {
            if (!self)
                return false;
            const purchase_scan::TickDisplay shown = purchase_scan::tickDisplay(n);
            update([&](PurchaseFormState& s) {
                s.scanProgress = shown.progress;
                s.scanStage = shown.stage;
            });
            return true;
        };
        QCoro::Task<Result<OcrExtractResponse>> upload = m_sources.scanInvoice(path);
        const std::optional<Result<OcrExtractResponse>> answer =
            co_await purchase_scan::awaitWithTicks(std::move(upload), purchase_scan::kMaxTicks, std::move(tick));
        if (!self || !answer)
            co_return false;
        update([](PurchaseFormState& s) {
            s.scanProgress = 0.9;
            s.scanStage = purchase_scan::kMapping;
        });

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
        const QString why = exceptionText(std::current_exception());
        if (self)
            endScan(QStringLiteral("Unexpected error: ") + why);
        co_return false;
    }
}

void PurchaseFormNotifier::replaceItemsFromVerification(const PurchaseLines& verified)
{
    update([&](PurchaseFormState& s) {
        s.items = verified.empty() ? PurchaseLines{blankPurchaseLine()} : verified;
        if (s.lastOcrResult) {
            const OcrInvoiceData& bill = *s.lastOcrResult;
            if (bill.invoiceNumber && !bill.invoiceNumber->isEmpty())
                s.invoiceReference = *bill.invoiceNumber;
            if (auto date = purchase_scan::billDate(bill.invoiceDateParsed, bill.invoiceDate))
                s.purchaseDate = *date;
        }
        s.lastOcrResult.reset();
    });
}

QCoro::Task<void> PurchaseFormNotifier::refreshPendingOcrCount()
{
    const Guarded<PurchaseFormNotifier> self(this);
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
