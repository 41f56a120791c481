#pragma once

// A party master's list as its screen shows it: pages loaded one after another for endless scrolling, a
// server-side search after a pause in typing, and a selection for bulk actions. `Page` is a reply with
// `items`, `page` and `totalPages`; an `Item` is selected by the text `selectionIdOf(item)` gives, a
// function beside the item's type.
//
//   class SupplierListNotifier : public PagedSelectionList<SupplierResponse, SupplierListResponse> { ... };

#include "core/clock.h"
#include "core/container/request_generation.h"
#include "core/container/state_notifier.h"
#include "core/guarded.h"
#include "core/result.h"
#include "core/settled_result.h"

#include <QCoro/QCoroTask>
#include <QSet>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace kelvora {

template <class Item>
struct PagedSelectionState {
    std::vector<Item> items; // loaded so far, page after page
    bool isLoading = false;  // a page request is under way
    std::optional<QString> errorMessage;
    int currentPage = 1; // the last page loaded
    bool hasMore = true;
    QString searchQuery; // the search in force, as typed
    QSet<QString> selectedIds;
    bool isSelectionMode = false;
};

template <class Item, class Page>
class PagedSelectionList : public StateNotifier<PagedSelectionState<Item>> {
public:
    using State = PagedSelectionState<Item>;
    using Fetch = std::function<QCoro::Task<Result<Page>>(int page, QString search)>;
    static constexpr std::chrono::milliseconds searchDelay{300};

    // Starts loading page 1 at once.
    explicit PagedSelectionList(Fetch fetch) : m_fetch(std::move(fetch))
    {
        m_debounce.setSingleShot(true);
        m_debounce.setInterval(searchDelay);
        QObject::connect(&m_debounce, &Timer::timeout, this, [this] {
            this->update([&](State& s) { s.searchQuery = m_pendingQuery; });
            loadFirstPage();
        });
        loadFirstPage();
    }

    // Page 1 again with the search in force; what is listed stays until the reply replaces it. A failure
    // lands in errorMessage. Any load still under way is superseded: its reply is dropped.
    QCoro::Task<void> loadFirstPage()
    {
        this->update([](State& s) {
            s.isLoading = true;
            s.errorMessage.reset();
            s.currentPage = 1;
            s.hasMore = true;
        });
        co_await load(1);
    }

    // The page after the last one loaded, unless a load is under way or there is no further page. A
    // failed page is asked for again by the next call.
    QCoro::Task<void> loadNextPage()
    {
        if (this->state().isLoading || !this->state().hasMore)
            co_return;
        const int next = this->state().currentPage + 1;
        this->update([](State& s) { s.isLoading = true; });
        co_await load(next);
    }

    // Loads page 1 with `query` (untrimmed) once no further call has come for 300 ms.
    void search(const QString& query)
    {
        m_pendingQuery = query;
        m_debounce.start();
    }

    void toggleSelection(const QString& id)
    {
        this->update([&](State& s) {
            if (!s.selectedIds.remove(id))
                s.selectedIds.insert(id);
            s.isSelectionMode = !s.selectedIds.isEmpty();
        });
    }
    void toggleSelectionMode()
    {
        this->update([](State& s) {
            s.isSelectionMode = !s.isSelectionMode;
            s.selectedIds.clear();
        });
    }
    // Every item loaded so far (not those of pages not yet loaded).
    void selectAll()
    {
        this->update([](State& s) {
            s.selectedIds.clear();
            for (const Item& item : s.items)
                s.selectedIds.insert(selectionIdOf(item));
            s.isSelectionMode = true;
        });
    }
    void clearSelection()
    {
        this->update([](State& s) {
            s.selectedIds.clear();
            s.isSelectionMode = false;
        });
    }

private:
    QCoro::Task<void> load(int page)
    {
        // Each load takes the next number; only the reply of the newest one changes the list, so a late
        // reply of a search the user has moved on from never replaces what was asked for after it.
        const quint64 generation = m_generation.next();
        const Guarded<StateNotifierBase> self(this);
        const QString search = this->state().searchQuery;
        Result<Page> reply = co_await settled(m_fetch(page, search));
        if (!self || !m_generation.isCurrent(generation))
            co_return;
        if (reply.isFailure()) {
            const QString message = reply.failure().message;
            this->update([&](State& s) {
                s.isLoading = false;
                s.errorMessage = message;
            });
            co_return;
        }
        Page& data = reply.data();
        this->update([&](State& s) {
            if (page == 1)
                s.items = std::move(data.items);
            else
                s.items.insert(s.items.end(), std::make_move_iterator(data.items.begin()),
                               std::make_move_iterator(data.items.end()));
            s.isLoading = false;
            s.currentPage = page;
            s.hasMore = data.page < data.totalPages;
        });
    }

    Fetch m_fetch;
    Timer m_debounce;
    QString m_pendingQuery;
    RequestGeneration m_generation;
};

} // namespace kelvora
