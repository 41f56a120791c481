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
        if (row->status != ComparisonStatus::missing)
            f.billTotal += row->billAmount();
        f.stockImpact += row->stockImpact();
    }
    return f;
}

double ReconcileState::totalDifference() const
{
    return billTotalValue() - (challan ? challan->totalValue : 0);
}

QString extractedText(int items, double confidence)
{
    return QStringLiteral("✅ Extracted %1 items (%2% confidence)").arg(items).arg(purchase_scan::percentText(confidence));
}

QCoro::Task<std::optional<RecognisedBill>> readBillToReconcile(std::function<QCoro::Task<Result<OcrExtractResponse>>()> upload,
                                                                purchase_scan::ShowProgress show, std::function<bool()> current,
                                                                std::function<void(const QString&)> fail)
{
    const std::optional<Result<OcrExtractResponse>> answer = co_await purchase_scan::readBillWithProgress(std::move(upload), show);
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

ReconcileNotifier::Sources ReconcileNotifier::liveSources(Ref& ref)
{
    ProviderHandle<ChallanRepository> challans = ref.read(challanRepositoryProvider);
    ProviderHandle<OcrRepository> ocr = ref.read(ocrRepositoryProvider);
    const Guarded<ProviderContainer> container(&ref.container());
    Sources s;
    s.load = [challans](QString id) { return challans->getIncomingChallanById(std::move(id)); };
    s.scan = [ocr](QString path) { return ocr->scanInvoice(std::move(path)); };
    s.reconcile = [challans](QString id, json body) { return challans->reconcileChallan(std::move(id), std::move(body)); };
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

template <class F>
void ReconcileNotifier::change(F&& f)
{
    update([&](ReconcileState& s) {
        s.errorMessage.reset();
        f(s);
    });
}

QCoro::Task<void> ReconcileNotifier::loadChallan(QString challanId)
{
    const Guarded<ReconcileNotifier> self(this);
    const quint64 generation = m_generation.next();
    m_scanRun.invalidate();
    ReconcileState fresh;
    fresh.isLoading = true;
    setState(std::move(fresh));
    Result<ChallanDetail> reply = co_await settled(m_sources.load(std::move(challanId)));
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

void ReconcileNotifier::endScan(const QString& error)
{
    update([&](ReconcileState& s) {
        s.isScanningBill = false;
        s.scanProgress = 0;
        s.errorMessage = error;
    });
}

QCoro::Task<void> ReconcileNotifier::scanBill(QString path)
{
    const Guarded<ReconcileNotifier> self(this);
    const quint64 generation = m_generation.current();
    const quint64 run = m_scanRun.next();
    // A newer load, scan or re-upload makes this scan's results stale.
    const auto current = [this, self, generation, run] { return self && m_generation.isCurrent(generation) && m_scanRun.isCurrent(run); };
    purchase_scan::ShowProgress show = [this, current](double progress, const QString& stage) {
        if (!current())
            return false;
        change([&](ReconcileState& s) {
            s.scanProgress = progress;
            s.scanStage = stage;
        });
        return true;
    };
    std::function<QCoro::Task<Result<OcrExtractResponse>>()> upload = [this, path] { return m_sources.scan(path); };
    std::function<void(const QString&)> fail = [this](const QString& error) { endScan(error); };
    try {
        change([](ReconcileState& s) {
            s.isScanningBill = true;
            s.scanProgress = 0;
            s.scanStage = purchase_scan::kPreparing;
            s.scanCompleted = false;
        });
        QCoro::Task<std::optional<RecognisedBill>> reading = readBillToReconcile(std::move(upload), show, current, fail);
        const std::optional<RecognisedBill> bill = co_await std::move(reading);
        if (!bill)
            co_return;
        std::vector<ChallanLineForMatching> lines;
        if (state().challan)
            for (const ChallanItem& item : state().challan->items)
                lines.push_back({item.medicineName, item.quantity, item.unitPrice, item.gstPercent, item.tradeDiscountPct});
        ComparisonRows rows = buildComparison(lines, bill->lines);
        const int n = int(bill->lines.size());
        change([&](ReconcileState& s) {
            s.bill.billNumber = bill->number.value_or(QString());
            s.comparisonItems = std::move(rows);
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

void ReconcileNotifier::updateBillItemField(int index, const QString& key, const QVariant& value)
{
    if (index < 0 || index >= int(state().comparisonItems.size()))
        return;
    setBillValue(*state().comparisonItems[size_t(index)], key, value);
    change([](ReconcileState&) {});
}

void ReconcileNotifier::toggleItemEditing(int index)
{
    if (index < 0 || index >= int(state().comparisonItems.size()))
        return;
    ReconcileComparisonItem& row = *state().comparisonItems[size_t(index)];
    row.isEditing = !row.isEditing;
    change([](ReconcileState&) {});
}

void ReconcileNotifier::setBillNumber(const QString& number)
{
    change([&](ReconcileState& s) { s.bill.billNumber = number; });
}

void ReconcileNotifier::setBillDate(const QDateTime& date)
{
    change([&](ReconcileState& s) { s.bill.billDate = date; });
}

void ReconcileNotifier::setPaymentMode(const QString& mode)
{
    change([&](ReconcileState& s) { s.bill.paymentMode = mode; });
}

void ReconcileNotifier::setDueDate(const QDateTime& date)
{
    change([&](ReconcileState& s) { s.bill.dueDate = date; });
}

QCoro::Task<bool> ReconcileNotifier::acceptAndReconcile()
{
    if (!state().challan)
        co_return false;
    const Guarded<ReconcileNotifier> self(this);
    const quint64 generation = m_generation.current();
    change([](ReconcileState& s) { s.isReconciling = true; });
    json items = json::array();
    for (const auto& row : state().comparisonItems)
        if (row->status != ComparisonStatus::missing)
            items.push_back(row->toBillItemJson());
    json body = reconcileRequestBody(state().bill, state().billTotalValue(), std::move(items), Clock::nowUtc());
    const Result<ReconcileResponse> reply = co_await settled(m_sources.reconcile(state().challan->id, std::move(body)));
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
    if (m_sources.refreshInventory)
        m_sources.refreshInventory();
    co_return true;
}

void ReconcileNotifier::reuploadBill()
{
    m_scanRun.invalidate();
    change([](ReconcileState& s) {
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

} // namespace kelvora
