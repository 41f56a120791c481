// Reading the supplier's bill files for a bulk reconciliation: one file with the staged progress of a
// single bill, or several one after another, each with ticks of its own, merged into one comparison.

#include "features/challans/providers/bulk_reconcile_provider.h"

#include "core/exception_text.h"
#include "core/guarded.h"
#include "features/purchase/providers/bill_scan_run.h"
#include "features/purchase/providers/purchase_scan_steps.h"

#include <cmath>

namespace kelvora {

namespace {

// The easing curve in fileTick is spread over this many ticks, and scanMultipleBills passes the
// same number to awaitWithTicks, so both follow a change made here.
constexpr int kTicksPerFile = 30;

// What tick `tick` of file j of n shows while that file is read.
std::pair<double, QString> fileTick(int j, int n, int tick)
{
    static const QStringList texts{QStringLiteral("Analyzing bill..."), QStringLiteral("Reading line items..."),
                                   QStringLiteral("Extracting prices..."), QStringLiteral("Processing GST...")};
    // e climbs fast and flattens towards 1, and the cap on t holds it there for a tick beyond the
    // last. Tick 15 gives t = 0.5 and e = 1 - 0.5^2.5, about 0.823.
    const double t = std::min(1.0, double(tick) / kTicksPerFile);
    const double e = 1.0 - std::pow(1.0 - t, 2.5);
    // At e = 1 the product is 4, one past the last text, hence the cap at 3. At tick 15 it is
    // about 3.29, so the last text already shows halfway through.
    const int index = std::min(3, int(std::floor(4 * e)));
    // Each file owns 1/n of the bar, and its ticks move only from 10% to 90% of that share. The
    // second of two files at tick 15 shows (1 + 0.1 + 0.659) / 2, about 0.879.
    return {(j + 0.1 + 0.8 * e) / n, texts.at(index)};
}

} // namespace

QCoro::Task<void> BulkReconcileNotifier::scanBill(QString path)
{
    Upload upload = [this, path] { return m_sources.scan(path); };
    const auto starting = [](BulkReconcileState& s) { s.reconciledIds.clear(); }; // a new bill is a new split
    co_await scanOneBill(std::move(upload), starting, [this](BulkReconcileState& s, const RecognisedBill& bill) {
        // A number that was not read blanks the field, while a total that was not read leaves the
        // earlier billTotal standing.
        s.bill.billNumber = bill.number.value_or(QString());
        if (bill.grandTotal)
            s.billTotal = bill.grandTotal;
        // With no merged lines nothing is built and the rows stay as they were.
        if (!s.aggregatedItems.empty())
            s.comparisonItems = buildBulkComparison(bill.lines);
    });
}

QCoro::Task<void> BulkReconcileNotifier::scanMultipleBills(QStringList paths)
{
    if (paths.isEmpty())
        co_return;
    if (paths.size() == 1) {
        co_await scanBill(paths.first());
        co_return;
    }
    // Asked after each await and before an error is shown, so that a run which is no longer the
    // current one stops writing to the state.
    const std::function<bool()> current = startScanRun();
    const int n = int(paths.size());
    try {
        change([&](BulkReconcileState& s) {
            s.isScanningBill = true;
            s.scanProgress = 0;
            s.scanStage = QStringLiteral("Preparing %1 files...").arg(n);
            s.scanCompleted = false;
            s.reconciledIds.clear();
        });
        std::vector<json> maps;
        QStringList numbers;
        double total = 0;
        double confidenceSum = 0;
        int items = 0;
        for (int j = 0; j < n; ++j) {
            const QString label = QStringLiteral("File %1/%2").arg(j + 1).arg(n);
            change([&](BulkReconcileState& s) {
                // This lies between the end of the previous file and the 10% at which the ticks
                // begin, so the bar does not step back: file 2 of 4 goes from 0.25 to 0.2625, then
                // to 0.275 or more.
                s.scanProgress = (j + 0.05) / n;
                s.scanStage = label + QStringLiteral(": Uploading...");
            });
            std::function<bool(int)> tick = [this, current, j, n, label](int i) {
                if (!current())
                    return false;
                const auto [progress, text] = fileTick(j, n, i);
                change([&](BulkReconcileState& s) {
                    s.scanProgress = progress;
                    s.scanStage = label + QStringLiteral(": ") + text;
                });
                return true;
            };
            QCoro::Task<Result<OcrExtractResponse>> request = m_sources.scan(paths.at(j));
            const std::optional<Result<OcrExtractResponse>> answer =
                co_await purchase_scan::awaitWithTicks(std::move(request), kTicksPerFile, std::move(tick));
            // Ends quietly: no state is written and endScan is not called.
            if (!answer || !current())
                co_return;
            const bool fileFailed = answer->isFailure();
            if (fileFailed) {
                change([&](BulkReconcileState& s) {
                    s.scanStage = label + QStringLiteral(": Failed - ") + answer->failure().message + QStringLiteral(". Continuing...");
                });
            } else if (std::optional<RecognisedBill> bill = recognisedBill(answer->data())) {
                if (bill->number && !bill->number->isEmpty())
                    numbers << *bill->number;
                // A bill without a readable total adds 0, so billTotal becomes the sum of the
                // totals that were read.
                total += bill->grandTotal.value_or(0);
                confidenceSum += bill->confidence;
                items += int(bill->lines.size());
                for (json& map : bill->lines)
                    maps.push_back(std::move(map));
            }
            change([&](BulkReconcileState& s) {
                s.scanProgress = double(j + 1) / n;
                // A failed file still moves the bar to the end of its share, but its failure text
                // is not overwritten here.
                if (!fileFailed)
                    s.scanStage = label + QStringLiteral(": Done ✓");
            });
        }
        // Checked before the bill number and total are written, so a scan that yields no lines
        // keeps the earlier ones.
        if (maps.empty()) {
            endScan(QStringLiteral("No items found in any of the scanned documents"));
            co_return;
        }
        change([&](BulkReconcileState& s) {
            s.bill.billNumber = numbers.join(QStringLiteral(", "));
            s.billTotal = total;
        });
        if (!state().aggregatedItems.empty()) {
            ComparisonRows rows = buildBulkComparison(maps);
            change([&](BulkReconcileState& s) { s.comparisonItems = std::move(rows); });
        }
        // Every file counts towards the mean, the failed and the empty ones too.
        const double mean = confidenceSum / n;
        change([&](BulkReconcileState& s) {
            s.scanProgress = 1;
            s.scanStage = QStringLiteral("✅ Extracted %1 items from %2 bills (%3% avg confidence)")
                              .arg(items)
                              .arg(n)
                              .arg(purchase_scan::percentText(mean));
            s.isScanningBill = false;
            // Confidences of 0.9 and 0.6 with a third file failed give 1.5 / 3 = 0.5.
            s.scanConfidence = mean;
            s.extractedItemCount = items;
            s.scanCompleted = true;
        });
    } catch (...) {
        const QString why = exceptionText(std::current_exception());
        if (current())
            endScan(QStringLiteral("Scan failed: ") + why);
    }
}

} // namespace kelvora
