#pragma once

// A party master's list as its screen shows it: pages loaded one after another for endless scrolling, a
// server-side search after a pause in typing, and a selection for bulk actions. `Page` is a reply with
// `items`, `page` and `totalPages`; an `Item` is selected by the text `selectionIdOf(item)` gives, a
// function beside the item's type.
//
//   class SupplierListNotifier : public PagedSelectionList<SupplierResponse, SupplierListResponse> { ... };

#include "providers/paged_list.h"

#include <QSet>

#include <functional>

namespace kelvora {

template <class Item>
struct PagedSelectionState : PagedListState<Item> {
    QSet<QString> selectedIds;
    bool isSelectionMode = false;
};

template <class Item, class Page>
class PagedSelectionList : public PagedList<Item, PagedSelectionState<Item>> {
public:
    using State = PagedSelectionState<Item>;
    using Base = PagedList<Item, State>;
    using Fetch = std::function<QCoro::Task<Result<Page>>(int page, QString search)>;
    static constexpr std::chrono::milliseconds searchDelay{300};

    // Starts loading page 1 at once. A failed page waits in errorMessage and is asked for again by the
    // next call.
    explicit PagedSelectionList(Fetch fetch)
        : Base([fetch = std::move(fetch)](typename Base::Ask ask) { return readPage(fetch, ask.page, ask.search); },
               {.end = PageEnd::totalPages, .searchDelay = searchDelay})
    {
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
    static QCoro::Task<Result<PageReply<Item>>> readPage(Fetch fetch, int page, QString search)
    {
        Result<Page> reply = co_await settled(fetch(page, std::move(search)));
        Result<PageReply<Item>> read = reply.isFailure() ? Result<PageReply<Item>>(reply.failure()) : Success{PageReply<Item>{
            .items = std::move(reply.data().items),
            .totalPages = int(reply.data().totalPages),
            .page = int(reply.data().page),
        }};
        co_return read;
    }
};

} // namespace kelvora
