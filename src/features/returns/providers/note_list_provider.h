#pragma once

// The credit-note and debit-note histories: one list each for the whole application, pages of 50
// appended in the server's order. Creating one loads nothing; the returns screen loads the first page
// when the history's tab is first shown.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "core/guarded.h"
#include "core/result.h"
#include "core/settled_result.h"
#include "features/returns/models/debit_note.h"
#include "features/returns/models/sales_return.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvora {

// The notes loaded so far, page after page. Pages are shared, never changed, between the states that
// hold them: a copy of the list (every state change makes one) costs a pointer per page, not a copy of
// every note, and a new page is added without copying the notes before it.
template <class Note>
class NotePages {
public:
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const Note& operator[](size_t index) const
    {
        const size_t page = size_t(std::upper_bound(m_starts.begin(), m_starts.end(), index) - m_starts.begin()) - 1;
        return (*m_pages[page])[index - m_starts[page]];
    }
    void append(std::vector<Note> page)
    {
        if (page.empty())
            return;
        m_starts.push_back(m_size);
        m_size += page.size();
        m_pages.push_back(std::make_shared<const std::vector<Note>>(std::move(page)));
    }
    void clear() { *this = NotePages(); }

private:
    std::vector<std::shared_ptr<const std::vector<Note>>> m_pages;
    std::vector<size_t> m_starts; // the index of each page's first note
    size_t m_size = 0;
};

template <class Note>
struct NoteListState {
    bool isLoading = false;
    std::optional<QString> errorMessage;
    NotePages<Note> items;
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
        Result<std::vector<Note>> reply = co_await settled(m_fetch(page));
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
        const bool full = int(notes.size()) >= pageSize;
        this->update([&](State& s) {
            s.hasMore = full;
            s.items.append(std::move(notes));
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
