#pragma once

// The credit-note and debit-note histories: one list each for the whole application, pages of 50
// appended in the server's order. Creating one loads nothing; the returns screen loads the first page
// when the history's tab is first shown.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "core/guarded.h"
#include "core/result.h"
#include "features/returns/models/debit_note.h"
#include "features/returns/models/sales_return.h"
#include "features/returns/services/reply_reading.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace kelvora {

template <class Note>
struct NoteListState {
    bool isLoading = false;
    std::optional<QString> errorMessage;
    std::vector<Note> items;
    int currentPage = 0; // the last page loaded; 0 none
    bool hasMore = true;
};

template <class Note>
class NoteListNotifier : public StateNotifier<NoteListState<Note>> {
public:
    using State = NoteListState<Note>;
    using Fetch = std::function<QCoro::Task<Result<std::vector<Note>>>(int page)>;
    static constexpr int pageSize = 50;

    explicit NoteListNotifier(Fetch fetch) : m_fetch(std::move(fetch)) {}

    // Empties the list and loads page 1; nothing while a load runs.
    QCoro::Task<void> loadFirstPage()
    {
        if (this->state().isLoading)
            co_return;
        this->update([](State& s) {
            s.isLoading = true;
            s.errorMessage.reset();
            s.items.clear();
            s.currentPage = 0;
            s.hasMore = true;
        });
        co_await load(1);
    }

    // Appends the next page; nothing while a load runs or after the last page. A failed page keeps what
    // was loaded, so the next call asks for the same page again.
    QCoro::Task<void> loadNextPage()
    {
        if (this->state().isLoading || !this->state().hasMore)
            co_return;
        const int page = this->state().currentPage + 1;
        this->update([](State& s) {
            s.isLoading = true;
            s.errorMessage.reset();
        });
        co_await load(page);
    }

private:
    QCoro::Task<void> load(int page)
    {
        const Guarded<StateNotifierBase> self(this);
        Result<std::vector<Note>> reply = co_await returns_replies::settled(m_fetch(page));
        if (!self)
            co_return;
        if (reply.isFailure()) {
            const QString message = reply.failure().message;
            this->update([&](State& s) {
                s.isLoading = false;
                s.errorMessage = message;
            });
            co_return;
        }
        std::vector<Note>& notes = reply.data();
        this->update([&](State& s) {
            s.hasMore = int(notes.size()) >= pageSize;
            s.items.insert(s.items.end(), std::make_move_iterator(notes.begin()), std::make_move_iterator(notes.end()));
            s.currentPage = page;
            s.isLoading = false;
        });
    }

    Fetch m_fetch;
};

using CreditNoteListNotifier = NoteListNotifier<CreditNoteResponse>;
using DebitNoteListNotifier = NoteListNotifier<DebitNoteResponse>;
using CreditNoteListState = NoteListState<CreditNoteResponse>;
using DebitNoteListState = NoteListState<DebitNoteResponse>;

std::unique_ptr<CreditNoteListNotifier> createCreditNoteListNotifier(Ref& ref);
std::unique_ptr<DebitNoteListNotifier> createDebitNoteListNotifier(Ref& ref);

inline const Provider<CreditNoteListNotifier> creditNoteListProvider{
    QStringLiteral("creditNoteList"), createCreditNoteListNotifier, Lifetime::signedIn | Lifetime::restart};
inline const Provider<DebitNoteListNotifier> debitNoteListProvider{
    QStringLiteral("debitNoteList"), createDebitNoteListNotifier, Lifetime::signedIn | Lifetime::restart};

} // namespace kelvora
