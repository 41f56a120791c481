#pragma once

// Reading a supplier bill while a progress bar moves, on the clock: the easing before the upload, and the
// ticks while the server works. Purchase entry and both challan reconciliations read bills this way.

#include "core/result.h"
#include "models/ocr_invoice.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kelvora::purchase_scan {

// From `from` to `to` in kEaseSteps steps kEaseStep apart, each value handed to `show`. `show` answers
// false when the reader has gone (or no longer wants the scan): the easing stops and gives false.
QCoro::Task<bool> ease(double from, double to, std::function<bool(double)> show);

// Runs `upload` and, until it has answered, waits kTick and hands `tick` the tick's number (from 0), at
// most `maxTicks` times; after that the answer is simply awaited. The answer is looked at only between
// waits, so it is taken within one tick. None when `tick` answered false (the reader has gone); what the
// upload threw is thrown.
QCoro::Task<std::optional<Result<OcrExtractResponse>>> awaitWithTicks(QCoro::Task<Result<OcrExtractResponse>> upload,
                                                                      int maxTicks, std::function<bool(int)> tick);

// The whole wait for one bill: "Preparing file..." eased to 0.05, "Uploading bill..." to 0.15, then the
// upload started with the analysing texts ticking, at most kMaxTicks times. `show` is handed every
// (progress, stage) and answers false when the reader has gone or no longer wants the scan: then none.
using ShowProgress = std::function<bool(double progress, const QString& stage)>;
QCoro::Task<std::optional<Result<OcrExtractResponse>>> readBillWithProgress(
    std::function<QCoro::Task<Result<OcrExtractResponse>>()> upload, ShowProgress show);

} // namespace kelvora::purchase_scan
