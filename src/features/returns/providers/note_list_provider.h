#pragma once

// The credit-note and debit-note histories: one list each for the whole application, pages of 50
// appended in the server's order. Creating one loads nothing; the returns screen loads the first page
// when the history's tab is first shown.

#include "core/container/provider_container.h"
#include "core/result.h"
#include "features/returns/models/debit_note.h"
#include "features/returns/models/sales_return.h"
#include "providers/paged_list.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace kelvora {

// The notes loaded so far, page after page. Pages are shared, never changed, between the states that
// hold them: a copy of the list (every state change makes one) costs a pointer per page, not a copy of
// every note, and a new page is added without copying the notes before it.
template <class Note>
class NotePages {
public:
    NotePages() = default;
    explicit NotePages(std::vector<Note> page) { append(std::move(page)); }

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

private:
    std::vector<std::shared_ptr<const std::vector<Note>>> m_pages;
    std::vector<size_t> m_starts; // the index of each page's first note
    size_t m_size = 0;
};

// What the lists show: the notes loaded so far; currentPage 0 before a page is held, so that the first
// next page is page 1.
template <class Note>
struct NoteListState : PagedListState<Note, NotePages<Note>> {
    NoteListState() { this->currentPage = 0; }
};

template <class Note>
class NoteListNotifier : public PagedList<Note, NoteListState<Note>> {
    using Pages = PagedList<Note, NoteListState<Note>>;

public:
    using State = NoteListState<Note>;
    using Fetch = std::function<QCoro::Task<Result<std::vector<Note>>>(int page)>;
    static constexpr int pageSize = 50;

    explicit NoteListNotifier(Fetch fetch)
        : Pages([fetch = std::move(fetch)](typename Pages::Ask ask) { return pageOf(fetch, ask.page); },
                {.pageSize = pageSize, .end = PageEnd::fullPage, .loadAtOnce = false})
    {
    }

    // Empties the list and loads page 1; nothing while page 1 is on its way. A next page on its way is
    // dropped (a reload after a note was made would otherwise be lost to it).
    QCoro::Task<void> loadFirstPage()
    {
        if (this->state().isLoading && this->state().loadingPage == 1)
            co_return;
        this->clear();
        co_await Pages::loadFirstPage();
    }

    // Appends the next page (loadNextPage); nothing while a load runs or after the last page. A failed
    // page keeps what was loaded, so the next call asks for the same page again.

private:
    static QCoro::Task<Result<PageReply<Note>>> pageOf(Fetch fetch, int page)
    {
        Result<std::vector<Note>> notes = co_await fetch(page);
        if (notes.isFailure())
            co_return notes.failure();
        PageReply<Note> reply;
        reply.items = std::move(notes.data());
        co_return Success{std::move(reply)};
    }
};

using CreditNoteListNotifier = NoteListNotifier<CreditNoteResponse>;
using DebitNoteListNotifier = NoteListNotifier<DebitNoteResponse>;
using CreditNoteListState = NoteListState<CreditNoteResponse>;
using DebitNoteListState = NoteListState<DebitNoteResponse>;

std::unique_ptr<CreditNoteListNotifier> createCreditNoteListNotifier(Ref& ref);
std::unique_ptr<DebitNoteListNotifier> createDebitNoteListNotifier(Ref& ref);

inline const Provider<CreditNoteListNotifier> creditNoteListProvider{
    QStringLiteral("creditNoteList"), createCreditNoteListNotifier, Lifetime::signedIn};
inline const Provider<DebitNoteListNotifier> debitNoteListProvider{
    QStringLiteral("debitNoteList"), createDebitNoteListNotifier, Lifetime::signedIn};

} // namespace kelvora
