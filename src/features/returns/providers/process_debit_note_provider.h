#pragma once

// The purchase return of one workspace tab: find a purchase, choose what goes back to the supplier,
// send it, show the debit note.

#include "core/container/provider_container.h"
#include "core/container/request_generation.h"
#include "core/container/state_notifier.h"
#include "core/result.h"
#include "features/returns/models/debit_note.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace kelvora {

class DebitNoteService;

enum class DebitNoteFlowStep { search, selectItems, processing, success };

struct ProcessDebitNoteState {
    DebitNoteFlowStep step = DebitNoteFlowStep::search;
    bool isSearching = false; // a search or the loading of a purchase is under way
    std::optional<QString> errorMessage;
    std::vector<PurchaseSearchItem> searchResults;
    std::optional<PurchaseDetail> selectedPurchase;
    std::vector<ReturnablePurchaseItem> returnableItems;
    std::optional<DebitNoteResponse> result;

    // Chosen paid units at their cost: an estimate, the server works out the debit.
    double returnTotal() const;
    int itemsWithReturn() const;
};

class ProcessDebitNoteNotifier : public StateNotifier<ProcessDebitNoteState> {
    Q_OBJECT
public:
    struct Sources {
        std::function<QCoro::Task<Result<std::vector<PurchaseSearchItem>>>(QString)> search;
        std::function<QCoro::Task<Result<PurchaseDetail>>(QString)> purchase;
        std::function<QCoro::Task<Result<DebitNoteResponse>>(CreateDebitNoteRequest)> send;
    };
    static Sources liveSources(std::function<DebitNoteService&()> service);

    explicit ProcessDebitNoteNotifier(Sources sources) : m_sources(std::move(sources)) {}

    // From 2 characters after trimming; a shorter text clears the hits. Only the reply of the newest
    // request is applied: one overtaken by a later call, goBackToSearch or reset changes nothing.
    QCoro::Task<void> searchPurchases(QString text);
    QCoro::Task<void> selectPurchase(QString purchaseId);
    void updateItemQuantity(int index, double value);
    void updateItemFreeQuantity(int index, double value);
    void setAllMax();
    void goBackToSearch();
    // Every line chosen at its maximum sends no lines: the server then returns all that is left.
    QCoro::Task<void> submitDebitNote(QString reason);
    void reset();

private:
    Sources m_sources;
    RequestGeneration m_generation;
};

std::unique_ptr<ProcessDebitNoteNotifier> createProcessDebitNoteNotifier(Ref& ref);

inline const Provider<ProcessDebitNoteNotifier> processDebitNoteProvider{
    QStringLiteral("processDebitNote"), createProcessDebitNoteNotifier,
    Lifetime::signedIn | Lifetime::perTab};

} // namespace kelvora
