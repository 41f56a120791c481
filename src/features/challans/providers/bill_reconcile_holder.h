#pragma once

// What the reconciliation of one challan and the bulk one do alike with the supplier's bill: read one bill
// file while the progress moves, correct the rows' bill values and the bill's header, and drop the scan
// for a re-upload. The state `S` of either holder has the same scan fields (comparisonItems, bill,
// isScanningBill, scanProgress, scanStage, scanConfidence, extractedItemCount, scanCompleted, errorMessage).

#include "core/container/request_generation.h"
#include "core/container/state_notifier.h"
#include "core/exception_text.h"
#include "core/guarded.h"
#include "core/result.h"
#include "features/challans/logic/reconcile_comparison.h"
#include "features/purchase/providers/bill_scan_run.h"
#include "features/purchase/providers/purchase_scan_steps.h"
#include "models/ocr_invoice.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvora {

using ComparisonRows = std::vector<std::shared_ptr<ReconcileComparisonItem>>;

// The stage text of a finished scan of one bill: "✅ Extracted 3 items (92% confidence)".
QString extractedText(int items, double confidence);

// Reads one bill for a reconciliation while its progress moves: the stages through `show`, ending on
// "Building comparison..." once the reply is in; a failed read, or a bill without lines, is handed to
// `fail`. The bill; nothing when it failed or when `current` says a newer load or scan made it stale.
QCoro::Task<std::optional<RecognisedBill>> readBillToReconcile(std::function<QCoro::Task<Result<OcrExtractResponse>>()> upload,
                                                                purchase_scan::ShowProgress show, std::function<bool()> current,
                                                                std::function<void(const QString&)> fail);

template <class S>
class BillReconcileHolder : public StateNotifier<S> {
public:
    using Upload = std::function<QCoro::Task<Result<OcrExtractResponse>>()>;

    void setBillNumber(const QString& number)
    {
        change([&](S& s) { s.bill.billNumber = number; });
    }
    void setBillDate(const QDateTime& date)
    {
        change([&](S& s) { s.bill.billDate = date; });
    }
    void setPaymentMode(const QString& mode)
    {
        change([&](S& s) { s.bill.paymentMode = mode; });
    }
    void setDueDate(const QDateTime& date)
    {
        change([&](S& s) { s.bill.dueDate = date; });
    }

    // See setBillValue; a position outside the rows changes nothing.
    void updateBillItemField(int index, const QString& key, const QVariant& value)
    {
        if (index < 0 || index >= int(this->state().comparisonItems.size()))
            return;
        setBillValue(*this->state().comparisonItems[size_t(index)], key, value);
        change([](S&) {});
    }

    void toggleItemEditing(int index)
    {
        if (index < 0 || index >= int(this->state().comparisonItems.size()))
            return;
        ReconcileComparisonItem& row = *this->state().comparisonItems[size_t(index)];
        row.isEditing = !row.isEditing;
        change([](S&) {});
    }

    // Drops the rows and the scan's result (and a scan still running); the dates and payment mode stay.
    void reuploadBill()
    {
        m_scanRun.invalidate();
        change([](S& s) {
            s.comparisonItems.clear();
            s.isScanningBill = false;
            s.scanProgress = 0;
            s.scanStage.clear();
            s.scanCompleted = false;
            s.scanConfidence = 0;
            s.extractedItemCount = 0;
            s.bill.billNumber.clear();
        });
    }

protected:
    // Every change but those that name an error clears the error.
    template <class F>
    void change(F&& f)
    {
        this->update([&](S& s) {
            s.errorMessage.reset();
            f(s);
        });
    }

    void endScan(const QString& error)
    {
        this->update([&](S& s) {
            s.isScanningBill = false;
            s.scanProgress = 0;
            s.errorMessage = error;
        });
    }

    // Starts a scan run: whether it is still wanted, which it stops being once the holder has gone, a
    // newer opening began (m_generation) or a newer scan or a re-upload came (m_scanRun).
    std::function<bool()> startScanRun()
    {
        const Guarded<BillReconcileHolder> self(this);
        const quint64 generation = m_generation.current();
        const quint64 run = m_scanRun.next();
        return [this, self, generation, run] { return self && m_generation.isCurrent(generation) && m_scanRun.isCurrent(run); };
    }

    // Reads one bill through `upload` with its stages in the state. `starting` adds to the change that
    // begins the scan; `took` puts what the bill brings (its rows, its number) into the change that ends
    // it. A failure ends the scan with its text and leaves the rows as they were.
    QCoro::Task<void> scanOneBill(Upload upload, std::function<void(S&)> starting, std::function<void(S&, const RecognisedBill&)> took)
    {
        const std::function<bool()> current = startScanRun();
        purchase_scan::ShowProgress show = [this, current](double progress, const QString& stage) {
            if (!current())
                return false;
            change([&](S& s) {
                s.scanProgress = progress;
                s.scanStage = stage;
            });
            return true;
        };
        std::function<void(const QString&)> fail = [this](const QString& error) { endScan(error); };
        try {
            change([&](S& s) {
                s.isScanningBill = true;
                s.scanProgress = 0;
                s.scanStage = purchase_scan::kPreparing;
                s.scanCompleted = false;
                if (starting)
                    starting(s);
            });
            QCoro::Task<std::optional<RecognisedBill>> reading = readBillToReconcile(std::move(upload), show, current, fail);
            const std::optional<RecognisedBill> bill = co_await std::move(reading);
            if (!bill)
                co_return;
            const int n = int(bill->lines.size());
            change([&](S& s) {
                took(s, *bill);
                s.scanProgress = 1;
                s.scanStage = extractedText(n, bill->confidence);
                s.isScanningBill = false;
                s.scanConfidence = bill->confidence;
                s.extractedItemCount = n;
                s.scanCompleted = true;
            });
        } catch (...) {
            const QString why = exceptionText(std::current_exception());
            if (current())
                endScan(QStringLiteral("Scan failed: ") + why);
        }
    }

    RequestGeneration m_generation; // one per opening of the page
    RequestGeneration m_scanRun;    // one per scan (and per re-upload, which drops a running one)
};

} // namespace kelvora
