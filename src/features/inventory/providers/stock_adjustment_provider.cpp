#include "features/inventory/providers/stock_adjustment_provider.h"

#include "core/guarded.h"
#include "features/inventory/services/inventory_service.h"

#include <exception>

namespace kelvora {

std::vector<StockAdjustment> StockAdjustmentState::filteredAdjustments() const
{
    if (!activeFilter)
        return adjustments;
    std::vector<StockAdjustment> shown;
    for (const StockAdjustment& a : adjustments)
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

StockAdjustmentNotifier::StockAdjustmentNotifier(Sources sources) : m_sources(std::move(sources))
{
    loadAdjustments(true);
}

QCoro::Task<void> StockAdjustmentNotifier::loadAdjustments(bool reset)
{
    if (!reset && (state().isLoading || !state().hasMore()))
        co_return;
    const Guarded<StockAdjustmentNotifier> self(this);
    const quint64 generation = ++m_generation;
    const int page = reset ? 1 : state().currentPage + 1;
    update([](StockAdjustmentState& s) {
        s.isLoading = true;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    Result<json> reply = Failure(QStringLiteral("Failed to fetch adjustments"));
    try {
        reply = co_await m_sources.page(page);
    } catch (const std::exception& e) {
        reply = Failure(QString::fromUtf8(e.what()));
    }
    if (!self || generation != m_generation)
        co_return;
    std::vector<StockAdjustment> rows;
    qint64 total = 0;
    if (reply.isSuccess()) {
        // A reply whose rows cannot be read is a failed load, reported as such.
        try {
            const json& body = reply.data();
            const json* items = jsonField(body, "items");
            if (items && !items->is_null() && !items->is_array())
                throw std::runtime_error("items is not a list");
            if (items && items->is_array())
                for (const json& item : *items) {
                    if (!item.is_object())
                        throw std::runtime_error("an adjustment is not an object");
                    rows.push_back(StockAdjustment::fromJson(item));
                }
            const json* totalField = jsonField(body, "total");
            total = totalField && totalField->is_number_integer() ? totalField->get<qint64>() : qint64(rows.size());
        } catch (const std::exception&) {
            reply = Failure(QStringLiteral("Failed to fetch adjustments"));
        }
    }
    if (reply.isFailure()) {
        const QString message = reply.failure().message;
        update([&](StockAdjustmentState& s) {
            s.isLoading = false;
            s.errorMessage = message;
        });
        co_return;
    }
    update([&](StockAdjustmentState& s) {
        if (reset)
            s.adjustments = std::move(rows);
        else
            s.adjustments.insert(s.adjustments.end(), std::make_move_iterator(rows.begin()),
                                 std::make_move_iterator(rows.end()));
        s.isLoading = false;
        s.totalItems = total;
        s.currentPage = page;
    });
}

QCoro::Task<bool> StockAdjustmentNotifier::addAdjustment(AddStockAdjustmentRequest request)
{
    const Guarded<StockAdjustmentNotifier> self(this);
    update([](StockAdjustmentState& s) {
        s.isSubmitting = true;
        s.errorMessage.reset();
        s.successMessage.reset();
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
        });
        co_return false;
    }
    update([](StockAdjustmentState& s) {
        s.isSubmitting = false;
        s.successMessage = QString::fromLatin1(kAdded);
    });
    co_await loadAdjustments(true);
    co_return true;
}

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
