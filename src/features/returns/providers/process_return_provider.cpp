/*
 * Runs a sales return through one state object: search hits lead to an invoice, the invoice to its
 * returnable lines, and the chosen lines to a credit note. Search, invoice load and return draw on
 * the same generation counter, so only the newest of them may write its reply. After every await
 * the code first checks that the notifier still exists and then that its generation is current,
 * because the second check reads a member.
 */
#include "features/returns/providers/process_return_provider.h"

#include "core/guarded.h"
#include "core/settled_result.h"
#include "features/returns/services/return_service.h"

namespace kelvora {

int ProcessReturnState::selectedItemCount() const
{
    int n = 0;
    for (const ReturnableItem& item : returnableItems)
        n += item.isSelected() ? 1 : 0;
    return n;
}

// Only paid units count. Since unitPrice already carries the line's share of the bill discount, 3
// units listed at 10 but refunded at 9 give 27.
double ProcessReturnState::totalRefund() const
{
    double sum = 0;
    for (const ReturnableItem& item : returnableItems)
        sum += item.refund();
    return sum;
}

ProcessReturnNotifier::Sources ProcessReturnNotifier::liveSources(std::function<ReturnService&()> service)
{
    Sources s;
    s.search = [service](QString q) { return service().searchInvoices(std::move(q)); };
    s.invoice = [service](QString id) { return service().getInvoiceDetail(std::move(id)); };
    s.send = [service](CreateReturnRequest r) { return service().processReturn(std::move(r)); };
    return s;
}

std::unique_ptr<ProcessReturnNotifier> createProcessReturnNotifier(Ref& ref)
{
    auto service = ref.read(returnServiceProvider);
    // The explicit reference return type keeps the lambda from deducing a value and so handing out
    // something other than the service itself.
    return std::make_unique<ProcessReturnNotifier>(
        ProcessReturnNotifier::liveSources([service]() -> ReturnService& { return service(); }));
}

QCoro::Task<void> ProcessReturnNotifier::searchInvoices(QString query)
{
    // Returns before a generation is taken, so a blank text leaves a request already under way,
    // and the state, as they are. Trimming serves this test only; the search receives the text as
    // typed.
    if (query.trimmed().isEmpty())
        co_return;
    const quint64 generation = m_generation.next();
    const Guarded<ProcessReturnNotifier> self(this);
    // A new search gives up the invoice, lines and credit note held so far, from whichever step it
    // is started. searchResults is left out on purpose of the resets, as the old hits stay until
    // the reply.
    update([&](ProcessReturnState& s) {
        s.isLoading = true;
        s.errorMessage.reset();
        s.searchQuery = query;
        s.step = ReturnFlowStep::search;
        s.selectedInvoice.reset();
        s.processedReturn.reset();
        s.returnableItems.clear();
    });
    Result<std::vector<InvoiceSearchItem>> reply = co_await settled(m_sources.search(query));
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    reply.when(
        [&](const std::vector<InvoiceSearchItem>& hits) {
            update([&](ProcessReturnState& s) {
                s.isLoading = false;
                s.searchResults = hits;
                // Finding nothing is a successful reply, yet it is reported through errorMessage;
                // the hits are then already replaced by the empty list.
                if (hits.empty())
                    s.errorMessage = QStringLiteral("No invoices found matching \"%1\"").arg(query);
            });
        },
        [&](const QString& message, std::optional<int>) {
            update([&](ProcessReturnState& s) {
                s.isLoading = false;
                s.errorMessage = message;
            });
        });
}

QCoro::Task<void> ProcessReturnNotifier::selectInvoice(InvoiceSearchItem hit)
{
    // `hit` is a copy, so its id outlives the clearing of searchResults below, even when the
    // caller passed an entry of that list.
    const quint64 generation = m_generation.next();
    const Guarded<ProcessReturnNotifier> self(this);
    update([](ProcessReturnState& s) {
        s.isLoading = true;
        s.errorMessage.reset();
        s.searchResults.clear();
    });
    Result<InvoiceDetail> reply = co_await settled(m_sources.invoice(hit.id));
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    reply.when(
        [&](const InvoiceDetail& invoice) {
            update([&](ProcessReturnState& s) {
                s.isLoading = false;
                s.selectedInvoice = invoice;
                // May come out empty when nothing is left to take back; the step changes all the
                // same, and processReturn then stops at its check for selected lines.
                s.returnableItems = returnableItemsOf(invoice);
                s.step = ReturnFlowStep::selectItems;
            });
        },
        [&](const QString& message, std::optional<int>) {
            update([&](ProcessReturnState& s) {
                s.isLoading = false;
                // The hits were cleared when the load began, so after a failure the user has to
                // search again to pick an invoice.
                s.errorMessage = message;
            });
        });
}

void ProcessReturnNotifier::updateQuantity(int index, double value)
{
    if (index < 0 || index >= int(state().returnableItems.size()))
        return;
    update([&](ProcessReturnState& s) {
        ReturnableItem& item = s.returnableItems[size_t(index)];
        // The maximum covers paid units only; free units have their own limit. With 6 left, 8
        // becomes 6 and -2 becomes 0.
        item.quantityToReturn = clampQuantity(value, item.maxQuantity);
    });
}

void ProcessReturnNotifier::updateFreeQuantity(int index, double value)
{
    if (index < 0 || index >= int(state().returnableItems.size()))
        return;
    update([&](ProcessReturnState& s) {
        ReturnableItem& item = s.returnableItems[size_t(index)];
        item.freeQuantityToReturn = clampQuantity(value, item.maxFreeQuantity);
    });
}

void ProcessReturnNotifier::backToSearch()
{
    // A search or load still under way belongs to the screen being left: its reply is dropped, and
    // nothing is left loading.
    m_generation.invalidate();
    update([](ProcessReturnState& s) {
        s.step = ReturnFlowStep::search;
        s.isLoading = false;
        s.selectedInvoice.reset();
        s.processedReturn.reset();
        s.returnableItems.clear();
        s.searchResults.clear();
        s.searchQuery.clear();
    });
}

QCoro::Task<void> ProcessReturnNotifier::processReturn(QString reason)
{
    if (!state().selectedInvoice)
        co_return;
    CreateReturnRequest request;
    request.originalInvoiceId = state().selectedInvoice->id;
    request.reason = reason;
    // A line with only free units chosen is sent too, with a paid quantity of 0. Lines left at
    // zero in both are skipped.
    for (const ReturnableItem& item : state().returnableItems)
        if (item.isSelected())
            request.items.push_back({item.medicineId, item.quantityToReturn, item.freeQuantityToReturn});
    // Checked before a generation is taken and the step changes, so the user stays where they are
    // and only the message is new.
    if (request.items.empty()) {
        update([](ProcessReturnState& s) { s.errorMessage = QStringLiteral("Please select at least 1 item to return."); });
        co_return;
    }
    const quint64 generation = m_generation.next();
    const Guarded<ProcessReturnNotifier> self(this);
    update([](ProcessReturnState& s) {
        s.isLoading = true;
        s.errorMessage.reset();
        s.step = ReturnFlowStep::processing;
    });
    Result<CreditNoteResponse> reply = co_await settled(m_sources.send(std::move(request)));
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    reply.when(
        [&](const CreditNoteResponse& note) {
            update([&](ProcessReturnState& s) {
                s.isLoading = false;
                s.processedReturn = note;
                s.step = ReturnFlowStep::success;
            });
        },
        [&](const QString& message, std::optional<int>) {
            update([&](ProcessReturnState& s) {
                s.isLoading = false;
                s.errorMessage = message;
                // Leaves the processing step but keeps invoice and quantities, so the user can try
                // again without choosing anew.
                s.step = ReturnFlowStep::selectItems;
            });
        });
}

void ProcessReturnNotifier::reset()
{
    // Must accompany the fresh state: without it, a reply still on its way would write an old
    // invoice or credit note into the emptied flow.
    m_generation.invalidate();
    setState(ProcessReturnState{});
}

} // namespace kelvora
