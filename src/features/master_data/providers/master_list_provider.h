#pragma once

// The manufacturer and category lists of the master data screen: one page each (pages of 25), the search
// text in force, and the create, update and delete of an entry. One template serves both twins. Every
// failure's text lands in errorMessage; any later change of the state clears it.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "core/guarded.h"
#include "core/result.h"
#include "core/settled_result.h"
#include "features/master_data/models/master_data_models.h"
#include "providers/paged_list.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace kelvora {

// The rows are the page last loaded; searchQuery is sent with every load, untrimmed.
template <class Entry>
struct MasterListState : PagedListState<Entry> {
    bool isSaving = false; // a create, update or delete is under way
};

// The page a reply names is the page shown; a load that a later one superseded changes nothing when its
// reply comes. setSearchQuery stores the text and loads page 1 at once.
template <class Entry, class Add, class Update>
class MasterListNotifier : public PagedList<Entry, MasterListState<Entry>> {
public:
    using State = MasterListState<Entry>;
    using Base = PagedList<Entry, State>;
    struct Sources {
        std::function<QCoro::Task<Result<PaginatedResult<Entry>>>(int page, QString search)> list;
        std::function<QCoro::Task<Result<Entry>>(Add)> create;
        std::function<QCoro::Task<Result<Entry>>(QString, Update)> update;
        std::function<QCoro::Task<Result<void>>(QString)> remove;
    };

    // Starts loading page 1 at once.
    explicit MasterListNotifier(Sources sources)
        : Base([list = sources.list](typename Base::Ask ask) { return pageOf(list, ask.page, ask.search); },
               {.pageSize = 25,
                .end = PageEnd::totalPages,
                .appends = false,
                .takesNamedPage = true,
                .searchDelay = std::chrono::milliseconds(0)}),
          m_sources(std::move(sources))
    {
    }

    // On success page 1 is loaded again.
    QCoro::Task<bool> create(Add request)
    {
        startSaving();
        return saved(m_sources.create(std::move(request)), 1);
    }

    // On success the page shown when the reply comes is loaded again.
    QCoro::Task<bool> change(QString id, Update request)
    {
        startSaving();
        return saved(m_sources.update(std::move(id), std::move(request)), std::nullopt);
    }

    // On success the entry leaves the page and the total falls by one (not below 0); nothing is loaded.
    QCoro::Task<bool> remove(QString id)
    {
        const Guarded<StateNotifierBase> self(this);
        startSaving();
        Result<void> reply = co_await settled(m_sources.remove(id));
        if (!self)
            co_return false;
        if (reply.isFailure()) {
            const QString message = reply.failure().message;
            this->update([&](State& s) {
                s.isSaving = false;
                s.errorMessage = message;
            });
            co_return false;
        }
        this->update([&](State& s) {
            std::erase_if(s.items, [&](const Entry& e) { return e.id == id; });
            s.total = std::max<qint64>(0, s.total - 1);
            s.isSaving = false;
            s.errorMessage.reset();
        });
        co_return true;
    }

private:
    // Ends a create or an update: on success `reload` (the page shown when none) is loaded again.
    QCoro::Task<bool> saved(QCoro::Task<Result<Entry>> call, std::optional<int> reload)
    {
        const Guarded<StateNotifierBase> self(this);
        Result<Entry> reply = co_await settled(std::move(call));
        if (!self || !endSaving(reply))
            co_return false;
        this->loadPage(reload.value_or(this->state().currentPage));
        co_return true;
    }

    void startSaving()
    {
        this->update([](State& s) {
            s.isSaving = true;
            s.errorMessage.reset();
        });
    }
    // Ends a save; false (with the message stored) when it failed.
    bool endSaving(const Result<Entry>& reply)
    {
        const std::optional<QString> message =
            reply.isFailure() ? std::optional(reply.failure().message) : std::nullopt;
        this->update([&](State& s) {
            s.isSaving = false;
            s.errorMessage = message;
        });
        return !message;
    }

    static QCoro::Task<Result<PageReply<Entry>>> pageOf(
        std::function<QCoro::Task<Result<PaginatedResult<Entry>>>(int page, QString search)> list, int page, QString search)
    {
        Result<PaginatedResult<Entry>> reply = co_await settled(list(page, std::move(search)));
        Result<PageReply<Entry>> read = reply.isFailure()
            ? Result<PageReply<Entry>>(reply.failure())
            : Success{PageReply<Entry>{.items = std::move(reply.data().items),
                                       .total = qint64(reply.data().total),
                                       .totalPages = int(reply.data().totalPages),
                                       .page = int(reply.data().page)}};
        co_return read;
    }

    Sources m_sources;
};

using ManufacturerListState = MasterListState<ManufacturerResponse>;
using CategoryListState = MasterListState<CategoryResponse>;

class ManufacturerListNotifier
    : public MasterListNotifier<ManufacturerResponse, AddManufacturerRequest, UpdateManufacturerRequest> {
public:
    using MasterListNotifier::MasterListNotifier;
    QCoro::Task<void> loadManufacturers(int page = 1) { return loadPage(page); }
    QCoro::Task<bool> createManufacturer(AddManufacturerRequest r) { return create(std::move(r)); }
    QCoro::Task<bool> updateManufacturer(QString id, UpdateManufacturerRequest r) { return change(std::move(id), std::move(r)); }
    QCoro::Task<bool> deleteManufacturer(QString id) { return remove(std::move(id)); }
};

class CategoryListNotifier : public MasterListNotifier<CategoryResponse, AddCategoryRequest, UpdateCategoryRequest> {
public:
    using MasterListNotifier::MasterListNotifier;
    QCoro::Task<void> loadCategories(int page = 1) { return loadPage(page); }
    QCoro::Task<bool> createCategory(AddCategoryRequest r) { return create(std::move(r)); }
    QCoro::Task<bool> updateCategory(QString id, UpdateCategoryRequest r) { return change(std::move(id), std::move(r)); }
    QCoro::Task<bool> deleteCategory(QString id) { return remove(std::move(id)); }
};

std::unique_ptr<ManufacturerListNotifier> createManufacturerListNotifier(Ref& ref);
std::unique_ptr<CategoryListNotifier> createCategoryListNotifier(Ref& ref);

// The signed-in user's masters, kept for the whole session.
inline const Provider<ManufacturerListNotifier> manufacturerListProvider{
    QStringLiteral("manufacturerList"), createManufacturerListNotifier, Lifetime::signedIn};
inline const Provider<CategoryListNotifier> categoryListProvider{
    QStringLiteral("categoryList"), createCategoryListNotifier, Lifetime::signedIn};

} // namespace kelvora
