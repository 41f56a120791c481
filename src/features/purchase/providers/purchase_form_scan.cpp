// Reading a supplier bill into the purchase form: the upload to the recognition service with a staged
// progress on the clock, the outcome by confidence, and the verified lines put in place.

#include "features/purchase/providers/purchase_form_provider.h"

#include "core/clock.h"
#include "core/exception_text.h"
#include "core/guarded.h"
#include "features/purchase/providers/purchase_scan_steps.h"

#include <memory>

namespace kelvora {

namespace {

using Answer = std::optional<Result<OcrExtractResponse>>;

// Runs the upload on its own; `answer` is filled when the server's answer (or an error) arrives.
QCoro::Task<void> upload(QCoro::Task<Result<OcrExtractResponse>> request, std::shared_ptr<Answer> answer,
                         std::shared_ptr<std::exception_ptr> error)
{
    try {
        *answer = co_await std::move(request);
    } catch (...) {
        *error = std::current_exception();
        *answer = Failure(QString());
    }
}

} // namespace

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
    const double start = state().scanProgress;
    for (int step = 1; step <= purchase_scan::kEaseSteps; ++step) {
        co_await Clock::sleep(purchase_scan::kEaseStep);
        if (!self)
            co_return false;
        const double value = start + (target - start) * step / purchase_scan::kEaseSteps;
        update([&](PurchaseFormState& s) {
            s.scanProgress = value;
            s.scanStage = stage;
        });
    }
    co_return true;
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
        auto answer = std::make_shared<Answer>();
        auto uploadError = std::make_shared<std::exception_ptr>();
        QCoro::Task<void> running = upload(m_sources.scanInvoice(path), answer, uploadError);

        // The ticks look at the answer only between waits, so it is handled within one tick.
        for (int tick = 0; tick < purchase_scan::kMaxTicks && !answer->has_value(); ++tick) {
            co_await Clock::sleep(purchase_scan::kTick);
            if (!self)
                co_return false;
            const purchase_scan::TickDisplay shown = purchase_scan::tickDisplay(tick);
            update([&](PurchaseFormState& s) {
                s.scanProgress = shown.progress;
                s.scanStage = shown.stage;
            });
        }
        co_await std::move(running);
        if (!self)
            co_return false;
        if (*uploadError)
            std::rethrow_exception(*uploadError);
        update([](PurchaseFormState& s) {
            s.scanProgress = 0.9;
            s.scanStage = purchase_scan::kMapping;
        });

        const Result<OcrExtractResponse>& reply = **answer;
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
