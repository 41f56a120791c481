/*
 * Keeps the paged list of stock adjustments and adds new ones to it. PagedList asks for pages
 * through readPage, which turns the raw JSON into rows or a failure; loadAdjustments picks the
 * first or the next page. A successful addAdjustment reloads from the first page, and the filter
 * is applied only when the rows are read out.
 */
#include "features/inventory/providers/stock_adjustment_provider.h"

#include "core/guarded.h"
#include "services/inventory_service.h"

#include <exception>

namespace kelvora {

// Filters the rows loaded so far and asks the server for nothing, so matching rows on later pages
// appear once those pages are loaded.
std::vector<StockAdjustment> StockAdjustmentState::filteredAdjustments() const
{
    if (!activeFilter)
        return items;
    std::vector<StockAdjustment> shown;
    for (const StockAdjustment& a : items)
        if (a.type == *activeFilter)
            shown.push_back(a);
    return shown;
}

std::unique_ptr<StockAdjustmentNotifier> createStockAdjustmentNotifier(Ref& ref)
{
    ProviderHandle<InventoryService> inventory = ref.read(inventoryServiceProvider);
    StockAdjustmentNotifier::Sources s;
    s.page = [inventory](int page) { return inventory->getAdjustments(page); };
    s.add = [inventory](json body) { return inventory->addAdjustment(std::move(body)); };
    return std::make_unique<StockAdjustmentNotifier>(std::move(s));
}

// The base is built before m_sources, so its page function keeps its own copy of the sources; the
// parameter is moved from only afterwards.
StockAdjustmentNotifier::StockAdjustmentNotifier(Sources sources)
    : PagedList([sources](Ask ask) { return readPage(sources, ask.page); }, {.pageSize = 50, .end = PageEnd::total}),
      m_sources(std::move(sources))
{
}

QCoro::Task<void> StockAdjustmentNotifier::loadAdjustments(bool reset)
{
    // Asking for more during a load or past the end does nothing and leaves the messages standing.
    // A reset always goes ahead.
    if (!reset && (state().isLoading || !state().hasMore))
        co_return;
    update([](StockAdjustmentState& s) {
        s.errorMessage.reset();
        s.successMessage.reset();
        s.submitFailed = false;
    });
    co_await (reset ? loadFirstPage() : loadNextPage());
}

// Works from its parameters alone and touches no notifier state, so it needs no guard across the
// await.
QCoro::Task<Result<PageReply<StockAdjustment>>> StockAdjustmentNotifier::readPage(Sources sources, int page)
{
    Result<json> reply = Failure(QStringLiteral("Failed to fetch adjustments"));
    try {
        reply = co_await sources.page(page);
    } catch (const std::exception& e) {
        reply = Failure(QString::fromUtf8(e.what()));
    }
    Result<PageReply<StockAdjustment>> read = reply.isFailure() ? reply.failure() : Failure(QString());
    if (reply.isFailure())
        co_return read;
    // A reply whose rows cannot be read is a failed load, reported as such.
    try {
        PageReply<StockAdjustment> rows;
        const json& body = reply.data();
        const json* items = jsonField(body, "items");
        // A missing or null list is an empty page; another type fails the load.
        if (items && !items->is_null() && !items->is_array())
            throw std::runtime_error("items is not a list");
        if (items && items->is_array())
            for (const json& item : *items) {
                // One bad row fails the whole page, so no list is shown with rows silently left
                // out.
                if (!item.is_object())
                    throw std::runtime_error("an adjustment is not an object");
                rows.items.push_back(StockAdjustment::fromJson(item));
            }
        // Without a total the page's own rows are the total.
        const json* totalField = jsonField(body, "total");
        // With 7 rows and no total the total is 7. A total that is not an integer, such as "7" or
        // 7.0, counts as none.
        rows.total = totalField && totalField->is_number_integer() ? totalField->get<qint64>() : qint64(rows.items.size());
        read = Success{std::move(rows)};
    } catch (const std::exception&) {
        read = Failure(QStringLiteral("Failed to fetch adjustments"));
    }
    co_return read;
}

QCoro::Task<bool> StockAdjustmentNotifier::addAdjustment(AddStockAdjustmentRequest request)
{
    const Guarded<StockAdjustmentNotifier> self(this);
    update([](StockAdjustmentState& s) {
        s.isSubmitting = true;
        s.errorMessage.reset();
        s.successMessage.reset();
        s.submitFailed = false;
    });
    Result<json> reply = Failure(QStringLiteral("Failed to add adjustment"));
    try {
        reply = co_await m_sources.add(json(request.toJson()));
    } catch (const std::exception& e) {
        reply = Failure(QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return false;
    if (reply.isFailure()) {
        const QString message = reply.failure().message;
        update([&](StockAdjustmentState& s) {
            s.isSubmitting = false;
            s.errorMessage = message;
            // Tells a failed add from a failed load, as both report through errorMessage.
            s.submitFailed = true;
        });
        co_return false;
    }
    update([](StockAdjustmentState& s) {
        s.isSubmitting = false;
        s.successMessage = QString::fromLatin1(kAdded);
    });
    co_await loadAdjustments(true);
    // True means the adjustment was added; the outcome of the reload is not looked at.
    co_return true;
}

// Works as a toggle: choosing the active type again, or passing no type, shows all loaded rows.
void StockAdjustmentNotifier::setFilter(std::optional<StockAdjustmentType> type)
{
    update([&](StockAdjustmentState& s) {
        if (!type || s.activeFilter == type)
            s.activeFilter.reset();
        else
            s.activeFilter = type;
    });
}

} // namespace kelvora
