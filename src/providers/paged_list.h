#pragma once

// A list the server hands out in pages, as its holder keeps it: pages appended one after another for a
// list that scrolls, or one page at a time for a list with page buttons; the search in force (typed
// searches after a pause on the clock); a reply that a later ask has overtaken is dropped. The state's
// changes are the pure functions of `paging::`, tested without a holder; PagedList runs them around the
// fetch.
//
//   PagedList<PrescriptionResponse> list(fetch, {.pageSize = 50, .end = PageEnd::fullPage});
//
// A holder whose own state names things otherwise keeps a PagedList as a member and copies what it
// shows from its state on every change (features/audit/providers/audit_provider.cpp).

#include "core/clock.h"
#include "core/container/request_generation.h"
#include "core/container/state_notifier.h"
#include "core/guarded.h"
#include "core/result.h"
#include "core/settled_result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace kelvora {

// How a reply tells whether another page follows.
enum class PageEnd {
    totalPages, // the reply's page is before its totalPages
    total,      // fewer rows are held (or pages shown) than the reply's total
    fullPage,   // the reply held a whole page
    anyRows,    // the reply held a row at all
};

// One page as the fetch returns it.
template <class Item>
struct PageReply {
    std::vector<Item> items;
    std::optional<qint64> total;   // rows matching, as the server counts them
    std::optional<int> totalPages; // PageEnd::totalPages
    std::optional<int> page;       // the page the server says it sent (from 1); the one asked for when absent
    // What else the reply brought, done only when its rows are taken (a figure of the holder's own).
    std::function<void()> alsoTaken;
};

template <class Item>
struct PagedListState {
    std::vector<Item> items; // appending: every page loaded, in order; else the page shown
    bool isLoading = false;  // a page is on its way
    std::optional<QString> errorMessage; // of the last failed page, until the next ask
    int currentPage = 1;     // the last page loaded; it moves only when a page comes
    int loadingPage = 0;     // the page on its way, 0 when none
    bool hasMore = true;
    qint64 total = 0;        // as the last reply counted the rows (the rows held when it did not say)
    int totalPages = 0;      // as the last reply counted the pages, 0 when it did not say
    int pageSize = 20;
    QString searchQuery;     // the search in force, as typed
};

namespace paging {

struct Rules {
    bool appends = true; // pages appended (a scrolling list), or each page shown alone
    PageEnd end = PageEnd::totalPages;
    // One page at a time: a page that failed becomes the page in force all the same (the rows shown
    // stay), so that the pages beside it are asked from there.
    bool failedPageStays = false;
    // The page a reply names (from 1) is the page loaded, else the page asked for.
    bool takesNamedPage = false;
};

// Each ask* marks `page` as asked for and returns it, or returns nothing (the state unchanged) when the
// ask makes no sense now.

// `page`, always: what is listed stays until the reply replaces it.
template <class Item>
int askPage(PagedListState<Item>& s, int page)
{
    s.isLoading = true;
    s.loadingPage = page;
    s.errorMessage.reset();
    return page;
}

template <class Item>
int askFirst(PagedListState<Item>& s)
{
    return askPage(s, 1);
}

// The page after the last one loaded; nothing while a page is on its way or when none follows. A page
// that failed is asked for again.
template <class Item>
std::optional<int> askNext(PagedListState<Item>& s)
{
    if (s.isLoading || !s.hasMore)
        return std::nullopt;
    s.isLoading = true;
    s.loadingPage = s.currentPage + 1;
    s.errorMessage.reset();
    return s.loadingPage;
}

// The page before the one shown; nothing while a page is on its way or on page 1.
template <class Item>
std::optional<int> askPrevious(PagedListState<Item>& s)
{
    if (s.isLoading || s.currentPage <= 1)
        return std::nullopt;
    s.isLoading = true;
    s.loadingPage = s.currentPage - 1;
    s.errorMessage.reset();
    return s.loadingPage;
}

// Page 1 in another size; nothing for the size in use or one below 1.
template <class Item>
std::optional<int> askPageSize(PagedListState<Item>& s, int size)
{
    if (size == s.pageSize || size <= 0)
        return std::nullopt;
    s.pageSize = size;
    return askFirst(s);
}

// The reply to the ask of `page` has come.
template <class Item>
void received(PagedListState<Item>& s, int page, PageReply<Item> reply, const Rules& rules)
{
    const qint64 count = qint64(reply.items.size());
    const int named = reply.page.value_or(page);
    if (rules.takesNamedPage && named > 0)
        page = named;
    if (rules.appends && page > 1)
        s.items.insert(s.items.end(), std::make_move_iterator(reply.items.begin()),
                       std::make_move_iterator(reply.items.end()));
    else
        s.items = std::move(reply.items);
    s.total = reply.total.value_or(qint64(s.items.size()));
    s.totalPages = reply.totalPages.value_or(0);
    s.currentPage = page;
    s.isLoading = false;
    s.loadingPage = 0;
    s.errorMessage.reset();
    switch (rules.end) {
    case PageEnd::totalPages:
        s.hasMore = named < s.totalPages;
        break;
    case PageEnd::total:
        s.hasMore = rules.appends ? qint64(s.items.size()) < s.total : qint64(page) * s.pageSize < s.total;
        break;
    case PageEnd::fullPage:
        s.hasMore = count >= s.pageSize;
        break;
    case PageEnd::anyRows:
        s.hasMore = count > 0;
        break;
    }
}

// The ask failed: what is listed stays, and so does the page it is unless the rules say otherwise.
template <class Item>
void failed(PagedListState<Item>& s, QString message, const Rules& rules)
{
    if (rules.failedPageStays && !rules.appends && s.loadingPage > 0) {
        s.currentPage = s.loadingPage;
        if (rules.end == PageEnd::total)
            s.hasMore = qint64(s.currentPage) * s.pageSize < s.total;
    }
    s.isLoading = false;
    s.loadingPage = 0;
    s.errorMessage = std::move(message);
}

} // namespace paging

// The holder. `State` is PagedListState<Item> or a state built on it (a selection beside the rows).
template <class Item, class State = PagedListState<Item>>
class PagedList : public StateNotifier<State> {
public:
    struct Ask {
        int page = 1;
        int pageSize = 20;
        QString search;
    };
    using Fetch = std::function<QCoro::Task<Result<PageReply<Item>>>(Ask)>;
    struct Options {
        int pageSize = 20;
        PageEnd end = PageEnd::totalPages;
        bool appends = true;
        bool failedPageStays = false; // see paging::Rules
        bool takesNamedPage = false;  // see paging::Rules
        // A typed search is asked for once no other has come for this long.
        std::chrono::milliseconds searchDelay{300};
        bool loadAtOnce = true; // page 1 is asked for when the list is made
        // One request at a time: an ask made while one runs is not sent; the running one's reply is set
        // aside and page 1 is asked once more, with what is in force then, when it ends.
        bool oneAtATime = false;
    };

    PagedList(Fetch fetch, Options options)
        : m_fetch(std::move(fetch)), m_rules{options.appends, options.end, options.failedPageStays, options.takesNamedPage},
          m_oneAtATime(options.oneAtATime)
    {
        this->update([&](State& s) { s.pageSize = options.pageSize; });
        m_pause.setSingleShot(true);
        m_pause.setInterval(options.searchDelay);
        QObject::connect(&m_pause, &Timer::timeout, this, [this] { setSearchQuery(m_typed); });
        if (options.loadAtOnce)
            loadFirstPage();
    }
    ~PagedList() override { endGuards(this); }

    // Page 1 with the search in force. Every ask before it is overtaken: its reply is dropped.
    QCoro::Task<void> loadFirstPage()
    {
        int page = 0;
        this->update([&](State& s) { page = paging::askFirst(s); });
        co_await load(page);
    }
    // One page at a time: `page` (its reply decides which page is shown).
    QCoro::Task<void> loadPage(int page)
    {
        this->update([&](State& s) { paging::askPage(s, page); });
        co_await load(page);
    }
    // The page after the last one loaded; nothing while a page is on its way or when none follows.
    QCoro::Task<void> loadNextPage() { return askAndLoad([](State& s) { return paging::askNext(s); }); }
    // One page at a time: the page before the one shown.
    QCoro::Task<void> loadPreviousPage() { return askAndLoad([](State& s) { return paging::askPrevious(s); }); }
    // Page 1 in another size; the size in use does nothing.
    QCoro::Task<void> setPageSize(int size)
    {
        return askAndLoad([size](State& s) { return paging::askPageSize(s, size); });
    }

    // Typed text: page 1 with it once the typing pauses. The pause may be nought (asked at once).
    void search(const QString& text)
    {
        m_typed = text;
        if (m_pause.interval() <= std::chrono::milliseconds(0)) {
            setSearchQuery(text);
            return;
        }
        m_pause.start();
    }
    // Page 1 with the search at once (also for the search in force).
    QCoro::Task<void> setSearchQuery(QString text)
    {
        m_pause.stop();
        this->update([&](State& s) { s.searchQuery = text; });
        return loadFirstPage();
    }

    // A change of the rows held made here (an entry added, removed or marked), kept until a page
    // replaces them.
    template <class F>
    void edit(F&& change)
    {
        this->update(std::forward<F>(change));
    }
    // Drops the rows and every ask under way (the list of another filter is about to be asked for).
    void clear()
    {
        m_generation.invalidate();
        this->update([](State& s) {
            s.items.clear();
            s.currentPage = 1;
            s.isLoading = false;
            s.loadingPage = 0;
            s.hasMore = true;
            s.total = 0;
        });
    }

private:
    template <class AskOf>
    QCoro::Task<void> askAndLoad(AskOf ask)
    {
        std::optional<int> page;
        State next = this->state();
        page = ask(next);
        if (!page)
            co_return;
        this->setState(std::move(next));
        co_await load(*page);
    }

    QCoro::Task<void> load(int page)
    {
        if (m_oneAtATime) {
            if (m_running) {
                m_askedAgain = true;
                co_return;
            }
            m_running = true;
        }
        const Guarded<StateNotifierBase> self(this);
        quint64 ticket = 0;
        Result<PageReply<Item>> reply;
        for (;;) {
            // Each ask takes the next ticket: only the newest one's reply changes the list, so a late page
            // of a search the user has moved on from, or one asked for before a reload, never lands on it.
            ticket = m_generation.next();
            Ask ask{page, this->state().pageSize, this->state().searchQuery};
            reply = co_await settled(m_fetch(std::move(ask)));
            if (!self)
                co_return;
            if (!m_oneAtATime)
                break;
            if (!std::exchange(m_askedAgain, false)) {
                m_running = false;
                break;
            }
            // Asked again meanwhile: this reply may answer a search or filter no longer in force.
            this->update([&](State& s) { page = paging::askFirst(s); });
        }
        if (!m_generation.isCurrent(ticket))
            co_return;
        if (reply.isFailure()) {
            const QString message = reply.failure().message;
            this->update([&](State& s) { paging::failed(s, message, m_rules); });
            co_return;
        }
        if (reply.data().alsoTaken)
            reply.data().alsoTaken();
        this->update([&](State& s) { paging::received(s, page, std::move(reply.data()), m_rules); });
    }

    Fetch m_fetch;
    paging::Rules m_rules;
    Timer m_pause;
    QString m_typed;
    RequestGeneration m_generation;
    bool m_oneAtATime = false;
    bool m_running = false;    // oneAtATime: a request is on its way
    bool m_askedAgain = false; // oneAtATime: asked for while it was
};

} // namespace kelvora
