#pragma once

// The sales return of one workspace tab: find an invoice, choose what comes back, send it, show the
// credit note.

#include "core/container/provider_container.h"
#include "core/container/request_generation.h"
#include "core/container/state_notifier.h"
#include "core/result.h"
#include "features/returns/models/sales_return.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace kelvora {

class ReturnService;

enum class ReturnFlowStep { search, selectItems, processing, success };

struct ProcessReturnState {
    ReturnFlowStep step = ReturnFlowStep::search;
    bool isLoading = false; // a search, an invoice load or the return request is under way
    std::optional<QString> errorMessage;
    std::vector<InvoiceSearchItem> searchResults;
    std::optional<InvoiceDetail> selectedInvoice;
    std::vector<ReturnableItem> returnableItems;
    std::optional<CreditNoteResponse> processedReturn;
    QString searchQuery; // the text of the last search started

    int selectedItemCount() const;
    double totalRefund() const;
};

class ProcessReturnNotifier : public StateNotifier<ProcessReturnState> {
    Q_OBJECT
public:
    struct Sources {
        std::function<QCoro::Task<Result<std::vector<InvoiceSearchItem>>>(QString)> search;
        std::function<QCoro::Task<Result<InvoiceDetail>>(QString)> invoice;
        std::function<QCoro::Task<Result<CreditNoteResponse>>(CreateReturnRequest)> send;
    };
    static Sources liveSources(std::function<ReturnService&()> service);

    explicit ProcessReturnNotifier(Sources sources) : m_sources(std::move(sources)) {}

    // Searches for `query` (nothing for a blank one); the previous hits stay until the reply. Only the reply
    // of the newest request is applied: a reply to a search, invoice load or return that a later call, a
    // backToSearch or a reset has overtaken changes nothing.
    QCoro::Task<void> searchInvoices(QString query);
    QCoro::Task<void> selectInvoice(InvoiceSearchItem hit);
    void updateQuantity(int index, double value);
    void updateFreeQuantity(int index, double value);
    void backToSearch();
    // Sends the selected lines with `reason` exactly as typed.
    QCoro::Task<void> processReturn(QString reason);
    void reset();

private:
    Sources m_sources;
    RequestGeneration m_generation;
};

std::unique_ptr<ProcessReturnNotifier> createProcessReturnNotifier(Ref& ref);

// One per workspace tab, so two tabs keep two unfinished returns.
inline const Provider<ProcessReturnNotifier> processReturnProvider{
    QStringLiteral("processReturn"), createProcessReturnNotifier,
    Lifetime::signedIn | Lifetime::perTab};

} // namespace kelvora
