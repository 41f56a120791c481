/*
 * Moves a progress display while a bill is uploaded and read. readBillWithProgress eases through
 * two opening stages, then starts the upload and hands it to awaitWithTicks. A false from the
 * display callback at any point ends the run with no answer.
 */
#include "features/purchase/providers/bill_scan_run.h"

#include "core/clock.h"
#include "features/purchase/providers/purchase_scan_steps.h"

#include <exception>
#include <memory>

namespace kelvora::purchase_scan {

namespace {

using Answer = std::optional<Result<OcrExtractResponse>>;

// Runs the upload on its own; `answer` is filled when the server's answer (or an error) arrives.
QCoro::Task<void> runUpload(QCoro::Task<Result<OcrExtractResponse>> request, std::shared_ptr<Answer> answer,
                            std::shared_ptr<std::exception_ptr> error)
{
    // The exception is stored instead of escaping, and an empty Failure fills the answer so that
    // the tick loop ends. awaitWithTicks rethrows before that Failure could be returned.
    try {
        *answer = co_await std::move(request);
    } catch (...) {
        *error = std::current_exception();
        *answer = Failure(QString());
    }
}

} // namespace

QCoro::Task<bool> ease(double from, double to, std::function<bool(double)> show)
{
    for (int step = 1; step <= kEaseSteps; ++step) {
        co_await Clock::sleep(kEaseStep);
        // Steps count from 1, so the starting value is not shown again and the last step lands on
        // the target.
        if (!show(from + (to - from) * step / kEaseSteps))
            co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<Result<OcrExtractResponse>>> awaitWithTicks(QCoro::Task<Result<OcrExtractResponse>> upload,
                                                                      int maxTicks, std::function<bool(int)> tick)
{
    // Shared ownership lets the upload write its result even after a false tick has ended this
    // coroutine early.
    auto answer = std::make_shared<Answer>();
    auto error = std::make_shared<std::exception_ptr>();
    QCoro::Task<void> running = runUpload(std::move(upload), answer, error);
    for (int i = 0; i < maxTicks && !answer->has_value(); ++i) {
        co_await Clock::sleep(kTick);
        if (!tick(i))
            co_return std::nullopt;
    }
    co_await std::move(running);
    if (*error)
        std::rethrow_exception(*error);
    co_return std::move(*answer);
}

QCoro::Task<std::optional<Result<OcrExtractResponse>>> readBillWithProgress(
    std::function<QCoro::Task<Result<OcrExtractResponse>>()> upload, ShowProgress show)
{
    std::function<bool(double)> preparing = [show](double p) { return show(p, kPreparing); };
    if (!co_await ease(0, kPreparedAt, std::move(preparing)))
        co_return std::nullopt;
    std::function<bool(double)> uploading = [show](double p) { return show(p, kUploading); };
    if (!co_await ease(kPreparedAt, kUploadedAt, std::move(uploading)))
        co_return std::nullopt;
    if (!show(kUploadedAt, stageTexts().first()))
        co_return std::nullopt;
    std::function<bool(int)> tick = [show](int n) {
        const TickDisplay shown = tickDisplay(n);
        return show(shown.progress, shown.stage);
    };
    // The request is made only now, so a reader who left during the easing has sent nothing.
    QCoro::Task<Result<OcrExtractResponse>> request = upload();
    std::optional<Result<OcrExtractResponse>> answer = co_await awaitWithTicks(std::move(request), kMaxTicks, std::move(tick));
    co_return answer;
}

} // namespace kelvora::purchase_scan
