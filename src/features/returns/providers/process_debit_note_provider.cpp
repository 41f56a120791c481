/*
 * Carries one purchase return from search to debit note through a single state: the hits, then the
 * purchase with its returnable lines, then the chosen quantities, then the server's reply. The
 * three requests share one generation counter, so starting one makes the replies of earlier ones
 * stale. Each request takes a generation, marks the state busy, awaits, leaves if the notifier is
 * gone or the generation is old, and only then writes its outcome.
 */
#include "features/returns/providers/process_debit_note_provider.h"

#include "core/guarded.h"
#include "core/settled_result.h"
#include "features/returns/models/sales_return.h"
#include "features/returns/services/debit_note_service.h"

namespace kelvora {

// Free units add nothing: 3 paid and 1 free at a unit cost of 20 give 60.
double ProcessDebitNoteState::returnTotal() const
{
    double sum = 0;
    for (const ReturnablePurchaseItem& item : returnableItems)
        sum += item.quantityToReturn * item.unitCost;
    return sum;
}

int ProcessDebitNoteState::itemsWithReturn() const
{
    int n = 0;
    for (const ReturnablePurchaseItem& item : returnableItems)
        n += item.isChosen() ? 1 : 0;
    return n;
}

// Each function copies the accessor and calls it when a request starts, so no reference to the
// service is kept between requests.
ProcessDebitNoteNotifier::Sources ProcessDebitNoteNotifier::liveSources(std::function<DebitNoteService&()> service)
{
    Sources s;
    s.search = [service](QString q) { return service().searchPurchases(std::move(q)); };
    s.purchase = [service](QString id) { return service().getPurchaseDetail(std::move(id)); };
    s.send = [service](CreateDebitNoteRequest r) { return service().processDebitNote(std::move(r)); };
    return s;
}

std::unique_ptr<ProcessDebitNoteNotifier> createProcessDebitNoteNotifier(Ref& ref)
{
    auto service = ref.read(debitNoteServiceProvider);
    // The lambda spells out its reference return type; without it the type would be deduced as a
    // value.
    return std::make_unique<ProcessDebitNoteNotifier>(
        ProcessDebitNoteNotifier::liveSources([service]() -> DebitNoteService& { return service(); }));
}

QCoro::Task<void> ProcessDebitNoteNotifier::searchPurchases(QString text)
{
    const QString query = text.trimmed();
    // Taken before the length check so that a text that has become too short also overtakes the
    // search on its way; otherwise that reply would refill the hits cleared below.
    const quint64 generation = m_generation.next();
    if (query.size() < 2) {
        update([](ProcessDebitNoteState& s) {
            s.searchResults.clear();
            s.errorMessage.reset();
            s.isSearching = false;
        });
        co_return;
    }
    const Guarded<ProcessDebitNoteNotifier> self(this);
    update([](ProcessDebitNoteState& s) {
        s.isSearching = true;
        s.errorMessage.reset();
    });
    Result<std::vector<PurchaseSearchItem>> reply = co_await settled(m_sources.search(query));
    // `self` is tested first because m_generation is a member and may be gone after the await. A
    // stale reply leaves isSearching alone, since the flag now belongs to whatever overtook it.
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    reply.when(
        [&](const std::vector<PurchaseSearchItem>& hits) {
            update([&](ProcessDebitNoteState& s) {
                s.isSearching = false;
                s.searchResults = hits;
            });
        },
        [&](const QString& message, std::optional<int>) {
            // A failed search keeps the hits of the one before it, now shown with the message.
            update([&](ProcessDebitNoteState& s) {
                s.isSearching = false;
                s.errorMessage = message;
            });
        });
}

QCoro::Task<void> ProcessDebitNoteNotifier::selectPurchase(QString purchaseId)
{
    // Also overtakes a running search, whose late hits would otherwise clear isSearching while the
    // purchase is still loading.
    const quint64 generation = m_generation.next();
    const Guarded<ProcessDebitNoteNotifier> self(this);
    update([](ProcessDebitNoteState& s) {
        s.isSearching = true;
        s.errorMessage.reset();
    });
    Result<PurchaseDetail> reply = co_await settled(m_sources.purchase(purchaseId));
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    reply.when(
        [&](const PurchaseDetail& purchase) {
            std::vector<ReturnablePurchaseItem> lines = returnablePurchaseItemsOf(purchase);
            update([&](ProcessDebitNoteState& s) {
                s.isSearching = false;
                s.step = DebitNoteFlowStep::selectItems;
                s.selectedPurchase = purchase;
                // Tested before the move below empties `lines`. The step still changes to
                // selectItems, where the message stands in place of lines to choose.
                if (lines.empty())
                    s.errorMessage = QStringLiteral("This purchase has already been fully returned.");
                s.returnableItems = std::move(lines);
            });
        },
        [&](const QString& message, std::optional<int>) {
            update([&](ProcessDebitNoteState& s) {
                s.isSearching = false;
                s.errorMessage = message;
            });
        });
}

void ProcessDebitNoteNotifier::updateItemQuantity(int index, double value)
{
    if (index < 0 || index >= int(state().returnableItems.size()))
        return;
    update([&](ProcessDebitNoteState& s) {
        ReturnablePurchaseItem& item = s.returnableItems[size_t(index)];
        // With a maximum of 5, a value of 7 is stored as 5 and -1 as 0.
        item.quantityToReturn = clampQuantity(value, item.maxQuantity);
    });
}

void ProcessDebitNoteNotifier::updateItemFreeQuantity(int index, double value)
{
    if (index < 0 || index >= int(state().returnableItems.size()))
        return;
    update([&](ProcessDebitNoteState& s) {
        ReturnablePurchaseItem& item = s.returnableItems[size_t(index)];
        item.freeQuantityToReturn = clampQuantity(value, item.maxFreeQuantity);
    });
}

void ProcessDebitNoteNotifier::setAllMax()
{
    update([](ProcessDebitNoteState& s) {
        for (ReturnablePurchaseItem& item : s.returnableItems) {
            item.quantityToReturn = item.maxQuantity;
            item.freeQuantityToReturn = item.maxFreeQuantity;
        }
    });
}

void ProcessDebitNoteNotifier::goBackToSearch()
{
    // The overtaken reply returns without touching the state, so isSearching has to be cleared
    // here or it would stay set.
    m_generation.invalidate();
    update([](ProcessDebitNoteState& s) {
        s.step = DebitNoteFlowStep::search;
        s.isSearching = false;
        s.selectedPurchase.reset();
        s.returnableItems.clear();
        s.searchResults.clear();
        s.errorMessage.reset();
    });
}

QCoro::Task<void> ProcessDebitNoteNotifier::submitDebitNote(QString reason)
{
    if (!state().selectedPurchase)
        co_return;
    std::vector<DebitNoteItemRequest> chosen;
    // Stays true only while each line is taken whole, free units included. With maxima of 10 and
    // 4, choosing 10 and 4 sends no lines, while choosing 10 and 3 sends both, and choosing 10
    // alone sends just the first.
    bool full = true;
    for (const ReturnablePurchaseItem& item : state().returnableItems) {
        if (!item.isChosen()) {
            full = false;
            continue;
        }
        // Exact comparison of doubles works here because clamping and setAllMax store the maximum
        // itself, not a computed value near it.
        full = full && item.quantityToReturn == item.maxQuantity && item.freeQuantityToReturn == item.maxFreeQuantity;
        chosen.push_back({item.purchaseItemId, item.medicineId, item.quantityToReturn, item.freeQuantityToReturn});
    }
    // An empty list of lines means "return all that is left" to the server, so a submission with
    // nothing chosen must stop here.
    if (chosen.empty())
        co_return;
    CreateDebitNoteRequest request;
    request.originalPurchaseId = state().selectedPurchase->id;
    request.reason = reason;
    if (!full)
        request.items = std::move(chosen);
    const quint64 generation = m_generation.next();
    const Guarded<ProcessDebitNoteNotifier> self(this);
    update([](ProcessDebitNoteState& s) {
        s.step = DebitNoteFlowStep::processing;
        s.errorMessage.reset();
    });
    Result<DebitNoteResponse> reply = co_await settled(m_sources.send(std::move(request)));
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    reply.when(
        [&](const DebitNoteResponse& note) {
            update([&](ProcessDebitNoteState& s) {
                s.step = DebitNoteFlowStep::success;
                s.result = note;
            });
        },
        [&](const QString& message, std::optional<int>) {
            update([&](ProcessDebitNoteState& s) {
                // Back to the lines with their quantities untouched, so the same return can be
                // sent again.
                s.step = DebitNoteFlowStep::selectItems;
                s.errorMessage = message;
            });
        });
}

void ProcessDebitNoteNotifier::reset()
{
    // Only the reply is ignored: a debit note request already sent is not withdrawn by this.
    m_generation.invalidate();
    setState(ProcessDebitNoteState{});
}

} // namespace kelvora
