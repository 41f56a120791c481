/*
 * Loads one incoming challan, pairs the lines of a scanned bill with it and posts the accepted
 * rows, each step leaving its outcome in the one ReconcileState. loadChallan comes first: scanBill
 * takes the challan's lines from the state, and acceptAndReconcile returns false while no challan
 * is there. Each load takes a new generation number, and an answer that returns under an older
 * number leaves the state alone. A successful post also sets off an inventory sync that nobody
 * waits for.
 */
#include "features/challans/providers/reconcile_provider.h"

#include "core/clock.h"
#include "core/exception_text.h"
#include "core/guarded.h"
#include "core/settled_result.h"
#include "features/challans/services/challan_service.h"
#include "features/purchase/providers/bill_scan_run.h"
#include "features/purchase/providers/purchase_scan_steps.h"
#include "features/sync/services/sync_service.h"
#include "services/ocr_service.h"

#include <QDebug>

namespace kelvora {

namespace {

const QString kBuilding = QStringLiteral("Building comparison...");
const QString kNoItems = QStringLiteral("No items found in the scanned document");

// Nobody awaits this, so an exception has no caller to reach and ends here as a log line. The
// guard is a by-value parameter, so the coroutine keeps its own copy across the wait.
QCoro::Task<void> refreshInventoryAfterReconcile(Guarded<ProviderContainer> container)
{
    try {
        if (container)
            co_await container->read(syncServiceProvider).forceInventorySync();
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Failed to sync inventory after reconcile: ") + exceptionText(std::current_exception());
    }
}

} // namespace

// A matching row of 100, a new item of 50 and a missing row give match 1, newItems 1, missing 1
// and billTotal 150. No rows give all zeros.
ComparisonFigures ComparisonFigures::of(const ComparisonRows& rows)
{
    ComparisonFigures f;
    for (const auto& row : rows) {
        switch (row->status) {
        case ComparisonStatus::match:
            ++f.match;
            break;
        case ComparisonStatus::mismatch:
            ++f.mismatch;
            break;
        case ComparisonStatus::missing:
            ++f.missing;
            break;
        case ComparisonStatus::newItem:
            ++f.newItems;
            break;
        }
        // The same rows acceptAndReconcile posts, so the total sent agrees with the items sent.
        if (row->status != ComparisonStatus::missing)
            f.billTotal += row->billAmount();
        f.stockImpact += row->stockImpact();
    }
    return f;
}

// Positive when the bill is the higher: a bill of 1050 against a challan of 1000 gives 50.
double ReconcileState::totalDifference() const
{
    return billTotalValue() - (challan ? challan->totalValue : 0);
}

QString extractedText(int items, double confidence)
{
    return QStringLiteral("✅ Extracted %1 items (%2% confidence)").arg(items).arg(purchase_scan::percentText(confidence));
}

// An empty result has two meanings: the scan is no longer wanted, and then fail is not called, or
// the reading failed or found no items, and then fail has already had the message.
QCoro::Task<std::optional<RecognisedBill>> readBillToReconcile(std::function<QCoro::Task<Result<OcrExtractResponse>>()> upload,
                                                                purchase_scan::ShowProgress show, std::function<bool()> current,
                                                                std::function<void(const QString&)> fail)
{
    const std::optional<Result<OcrExtractResponse>> answer = co_await purchase_scan::readBillWithProgress(std::move(upload), show);
    // Tested before show and fail, so an outdated scan writes neither progress nor an error.
    if (!answer || !current())
        co_return std::nullopt;
    show(0.9, kBuilding);
    if (answer->isFailure()) {
        fail(answer->failure().message);
        co_return std::nullopt;
    }
    std::optional<RecognisedBill> bill = recognisedBill(answer->data());
    if (!bill)
        fail(kNoItems);
    co_return bill;
}

ChallanReconcileCalls ChallanReconcileCalls::live(Ref& ref)
{
    // The handles are captured by value, so the calls do not need ref once this returns.
    ProviderHandle<ChallanRepository> challans = ref.read(challanRepositoryProvider);
    ProviderHandle<OcrRepository> ocr = ref.read(ocrRepositoryProvider);
    ChallanReconcileCalls calls;
    calls.load = [challans](QString id) { return challans->getIncomingChallanById(std::move(id)); };
    calls.scan = [ocr](QString path) { return ocr->scanInvoice(std::move(path)); };
    calls.reconcile = [challans](QString id, json body) { return challans->reconcileChallan(std::move(id), std::move(body)); };
    return calls;
}

ReconcileNotifier::Sources ReconcileNotifier::liveSources(Ref& ref)
{
    const Guarded<ProviderContainer> container(&ref.container());
    Sources s{ChallanReconcileCalls::live(ref)};
    // The task is dropped on purpose: a QCoro task starts at the call and runs on without its
    // owner.
    s.refreshInventory = [container] { refreshInventoryAfterReconcile(container); };
    return s;
}

std::unique_ptr<ReconcileNotifier> createReconcileNotifier(Ref& ref)
{
    return std::make_unique<ReconcileNotifier>(ReconcileNotifier::liveSources(ref));
}

ReconcileNotifier::ReconcileNotifier(Sources sources) : m_sources(std::move(sources)) {}

ReconcileNotifier::~ReconcileNotifier()
{
    endGuards(this);
}

QCoro::Task<void> ReconcileNotifier::loadChallan(QString challanId)
{
    const Guarded<ReconcileNotifier> self(this);
    const quint64 generation = m_generation.next();
    // The generation covers loads and accepts; a running scan has its own mark and must be made
    // stale separately.
    m_scanRun.invalidate();
    ReconcileState fresh;
    fresh.isLoading = true;
    setState(std::move(fresh));
    Result<ChallanDetail> reply = co_await settled(m_sources.load(std::move(challanId)));
    // self goes first, since m_generation belongs to the holder and cannot be read once that is
    // gone.
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    update([&](ReconcileState& s) {
        s.isLoading = false;
        if (reply.isSuccess())
            s.challan = std::move(reply.data());
        else
            s.errorMessage = reply.failure().message;
    });
}

QCoro::Task<void> ReconcileNotifier::scanBill(QString path)
{
    Upload upload = [this, path] { return m_sources.scan(path); };
    co_await scanOneBill(std::move(upload), {}, [](ReconcileState& s, const RecognisedBill& bill) {
        // The challan is read when the bill arrives, not when the scan starts.
        std::vector<ChallanLineForMatching> lines;
        if (s.challan)
            for (const ChallanItem& item : s.challan->items)
                lines.push_back({item.medicineName, item.quantity, item.unitPrice, item.gstPercent, item.tradeDiscountPct});
        // A bill without a number empties the field, so the number of an earlier scan does not
        // stay.
        s.bill.billNumber = bill.number.value_or(QString());
        s.comparisonItems = buildComparison(lines, bill.lines);
    });
}

QCoro::Task<bool> ReconcileNotifier::acceptAndReconcile()
{
    if (!state().challan)
        co_return false;
    const Guarded<ReconcileNotifier> self(this);
    // current, not next: an accept only notes which opening it belongs to and makes nothing else
    // stale.
    const quint64 generation = m_generation.current();
    change([](ReconcileState& s) { s.isReconciling = true; });
    json items = json::array();
    for (const auto& row : state().comparisonItems)
        if (row->status != ComparisonStatus::missing)
            items.push_back(row->toBillItemJson());
    json body = reconcileRequestBody(state().bill, state().billTotalValue(), std::move(items), Clock::nowUtc());
    const Result<ReconcileResponse> reply = co_await settled(m_sources.reconcile(state().challan->id, std::move(body)));
    // The holder is gone, so only the local reply may be used.
    if (!self)
        co_return reply.isSuccess();
    if (m_generation.isCurrent(generation)) {
        update([&](ReconcileState& s) {
            s.isReconciling = false;
            s.errorMessage.reset();
            if (reply.isFailure())
                s.errorMessage = reply.failure().message;
        });
    }
    if (reply.isFailure())
        co_return false;
    // Reached even when a newer load has begun, because the server took this reconciliation all
    // the same.
    if (m_sources.refreshInventory)
        m_sources.refreshInventory();
    co_return true;
}

} // namespace kelvora
