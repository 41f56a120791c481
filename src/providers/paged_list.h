#pragma once

// A list the server hands out in pages, as its holder keeps it: pages appended one after another for a
// list that scrolls, or one page at a time for a list with page buttons; the search in force (typed
// searches after a pause on the clock); a reply that a later ask has overtaken is dropped. The state's
// changes are the pure functions of `paging::`, tested without a holder; PagedList runs them around the
// fetch.
//
//   PagedList<PrescriptionResponse> list(fetch, {.pageSize = 50, .end = PageEnd::fullPage});
//
// A holder is the list itself: PagedList<Item, HolderState> with HolderState built on PagedListState,
// adding only the holder's own filters and figures (features/audit/providers/audit_provider.h).
//
// The rows are a std::vector, copied with the state on every change. A list that grows to thousands of
// rows keeps them in a type whose copies share them (features/returns/providers/note_list_provider.h):
// it has size(), [i], a constructor from a std::vector of rows and append(std::vector) (which leaves
// the copies made before as they were).

#include "core/clock.h"
#include "core/container/request_generation.h"
#include "core/container/state_notifier.h"
#include "core/guarded.h"
#include "core/result.h"
#include "core/settled_result.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <optional>
#include <type_traits>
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
    // Whether another page follows, when the fetch knows (its rows came from elsewhere, or were merged
    // with others): then the list's PageEnd is not asked.
    std::optional<bool> more;
    // What else the reply brought, done only when its rows are taken (a figure of the holder's own).
    std::function<void()> alsoTaken;
};

template <class Item, class Rows = std::vector<Item>>
struct PagedListState {
    Rows items;              // appending: every page loaded, in order; else the page shown
    bool isLoading = false;  // a page is on its way
    bool showsLead = false;  // page 1 is on its way and its lead rows are shown (PagedList::Options::lead)
    std::optional<QString> errorMessage; // of the last failed page, until the next ask
    int currentPage = 1;     // the last page loaded; it moves only when a page comes (0: the rows were dropped)
    int loadingPage = 0;     // the page on its way, 0 when none
    bool hasMore = true;
    qint64 total = 0;        // as the last reply counted the rows (the rows held when it did not say)
    int totalPages = 0;      // as the last reply counted the pages, 0 when it did not say
    int pageSize = 20;
    QString searchQuery;     // the search in force, as typed

    // For a list shown one page at a time whose reply counts its rows (PageEnd::total), as its page
    // buttons read it. The page on its way, else the page shown.
    int page() const { return loadingPage > 0 ? loadingPage : currentPage; }
    // The pages `total` fills, at least 1.
    int pageCount() const
    {
        if (total <= 0 || pageSize <= 0)
            return 1;
        return int(std::max<qint64>(1, (total + pageSize - 1) / pageSize));
    }
    // Whether a page follows page(): counted from the total rather than read from hasMore, which the
    // last page to come set, so that Next is off while the last page is on its way.
    bool hasNextPage() const { return page() < pageCount(); }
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
    // A page that failed ends the list: no page after it is asked for until page 1 comes again.
    bool failureEnds = false;
};

// The key a row is told apart by, for pages appended without repeats; an empty key is never a repeat.
template <class Item>
using KeyOf = std::function<QString(const Item&)>;

// A page's rows in place of the rows held, or after them.
template <class Item, class Rows>
void replaceRows(Rows& rows, std::vector<Item> page)
{
    rows = Rows(std::move(page));
}
template <class Item, class Rows>
void appendRows(Rows& rows, std::vector<Item> page)
{
    if constexpr (std::is_same_v<Rows, std::vector<Item>>)
        rows.insert(rows.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    else
        rows.append(std::move(page));
}

// The rows of `page` whose key is not among those of `held` nor came earlier in the page, in order.
template <class Item, class Rows>
std::vector<Item> notHeld(const Rows& held, std::vector<Item> page, const KeyOf<Item>& keyOf)
{
    QSet<QString> keys;
    for (std::size_t i = 0; i < held.size(); ++i)
        if (QString key = keyOf(held[i]); !key.isEmpty())
            keys.insert(std::move(key));
    std::vector<Item> fresh;
    fresh.reserve(page.size());
    for (Item& row : page) {
        QString key = keyOf(row);
        if (!key.isEmpty()) {
            if (keys.contains(key))
                continue;
            keys.insert(std::move(key));
        }
        fresh.push_back(std::move(row));
    }
    return fresh;
}

// Each ask* marks `page` as asked for and returns it, or returns nothing (the state unchanged) when the
// ask makes no sense now.

// `page`, always: what is listed stays until the reply replaces it.
template <class Item, class Rows>
int askPage(PagedListState<Item, Rows>& s, int page)
{
    s.isLoading = true;
    s.showsLead = false; // rows led in for an older ask
    s.loadingPage = page;
    s.errorMessage.reset();
    return page;
}

template <class Item, class Rows>
int askFirst(PagedListState<Item, Rows>& s)
{
    return askPage(s, 1);
}

// The page after the last one loaded; nothing while a page is on its way or when none follows. A page
// that failed is asked for again.
template <class Item, class Rows>
std::optional<int> askNext(PagedListState<Item, Rows>& s)
{
    if (s.isLoading || !s.hasMore)
        return std::nullopt;
    s.isLoading = true;
    s.loadingPage = s.currentPage + 1;
    s.errorMessage.reset();
    return s.loadingPage;
}

// The page before the one shown; nothing while a page is on its way or on page 1.
template <class Item, class Rows>
std::optional<int> askPrevious(PagedListState<Item, Rows>& s)
{
    if (s.isLoading || s.currentPage <= 1)
        return std::nullopt;
    s.isLoading = true;
    s.loadingPage = s.currentPage - 1;
    s.errorMessage.reset();
    return s.loadingPage;
}

// Page 1 in another size; nothing for the size in use or one below 1.
template <class Item, class Rows>
std::optional<int> askPageSize(PagedListState<Item, Rows>& s, int size)
{
    if (size == s.pageSize || size <= 0)
        return std::nullopt;
    s.pageSize = size;
    return askFirst(s);
}

// Page 1 is on its way and rows to show before it have come (kept here, say): they are shown in place of
// the rows held until its reply replaces them. No rows change nothing.
template <class Item, class Rows>
void led(PagedListState<Item, Rows>& s, std::vector<Item> rows)
{
    if (rows.empty())
        return;
    replaceRows(s.items, std::move(rows));
    s.showsLead = true;
}

// The reply to the ask of `page` has come. With `keyOf`, an appended page leaves out the rows held
// already (whether more follows is still told by the page as it came).
template <class Item, class Rows>
void received(PagedListState<Item, Rows>& s, int page, PageReply<Item> reply, const Rules& rules,
              const std::type_identity_t<KeyOf<Item>>& keyOf = {})
{
    const qint64 count = qint64(reply.items.size());
    const int named = reply.page.value_or(page);
    if (rules.takesNamedPage && named > 0)
        page = named;
    if (rules.appends && page > 1)
        appendRows(s.items, keyOf ? notHeld(s.items, std::move(reply.items), keyOf) : std::move(reply.items));
    else
        replaceRows(s.items, std::move(reply.items));
    s.total = reply.total.value_or(qint64(s.items.size()));
    s.totalPages = reply.totalPages.value_or(0);
    s.currentPage = page;
    s.isLoading = false;
    s.showsLead = false;
    s.loadingPage = 0;
    s.errorMessage.reset();
    if (reply.more) {
        s.hasMore = *reply.more;
        return;
    }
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
template <class Item, class Rows>
void failed(PagedListState<Item, Rows>& s, QString message, const Rules& rules)
{
    if (rules.failedPageStays && !rules.appends && s.loadingPage > 0) {
        s.currentPage = s.loadingPage;
        if (rules.end == PageEnd::total)
            s.hasMore = qint64(s.currentPage) * s.pageSize < s.total;
    }
    if (rules.failureEnds)
        s.hasMore = false;
    // Rows led in are no page: the next page asked for is page 1. So too when a scrolling list's first
    // page failed with nothing held (the next page is not page 2 of a list never loaded).
    if (std::exchange(s.showsLead, false) || (rules.appends && s.loadingPage == 1 && s.items.empty()))
        s.currentPage = 0;
    s.isLoading = false;
    s.loadingPage = 0;
    s.errorMessage = std::move(message);
}

// The rows are dropped and no page is held: the next page asked for is page 1.
template <class Item, class Rows>
void dropped(PagedListState<Item, Rows>& s)
{
    s.items = Rows();
    s.currentPage = 0;
    s.isLoading = false;
    s.showsLead = false;
    s.loadingPage = 0;
    s.hasMore = true;
    s.total = 0;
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
        // Whether this ask is still the newest of a list still there: a fetch with more to do after its
        // reply (keeping the rows locally) stops when it is not, as its reply will be dropped.
        std::function<bool()> current;
    };
    using Fetch = std::function<QCoro::Task<Result<PageReply<Item>>>(Ask)>;
    using Lead = std::function<QCoro::Task<Result<std::vector<Item>>>(Ask)>;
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
        bool failureEnds = false; // see paging::Rules
        // Appended pages leave out the rows whose key is held already.
        paging::KeyOf<Item> key;
        // Asked for before page 1, with its ask: rows shown while page 1 is on its way (a failure or no
        // rows show nothing). Not with oneAtATime.
        Lead lead;
    };

    PagedList(Fetch fetch, Options options)
        : m_fetch(std::move(fetch)),
          m_rules{options.appends, options.end, options.failedPageStays, options.takesNamedPage, options.failureEnds},
          m_key(std::move(options.key)), m_lead(std::move(options.lead)), m_oneAtATime(options.oneAtATime)
    {
        Q_ASSERT(!(m_lead && m_oneAtATime));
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
        int page = 0;
        this->update([&](State& s) {
            s.searchQuery = text;
            page = paging::askFirst(s);
        });
        co_await load(page);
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
        this->update([](State& s) { paging::dropped(s); });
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
        if (page == 1 && m_lead) {
            ticket = m_generation.next();
            Result<std::vector<Item>> lead = co_await settled(m_lead(askOf(page, ticket)));
            if (!self || !m_generation.isCurrent(ticket))
                co_return;
            if (lead.isSuccess())
                this->update([&](State& s) { paging::led(s, std::move(lead.data())); });
        }
        for (;;) {
            // Each ask takes the next ticket: only the newest one's reply changes the list, so a late page
            // of a search the user has moved on from, or one asked for before a reload, never lands on it.
            ticket = m_generation.next();
            reply = co_await settled(m_fetch(askOf(page, ticket)));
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
        this->update([&](State& s) { paging::received(s, page, std::move(reply.data()), m_rules, m_key); });
    }

    Ask askOf(int page, quint64 ticket)
    {
        return Ask{page, this->state().pageSize, this->state().searchQuery,
                   [self = Guarded<StateNotifierBase>(this), this, ticket] {
                       return self && m_generation.isCurrent(ticket);
                   }};
    }

    Fetch m_fetch;
    paging::Rules m_rules;
    paging::KeyOf<Item> m_key;
    Lead m_lead;
    Timer m_pause;
    QString m_typed;
    RequestGeneration m_generation;
    bool m_oneAtATime = false;
    bool m_running = false;    // oneAtATime: a request is on its way
    bool m_askedAgain = false; // oneAtATime: asked for while it was
};

} // namespace kelvora
