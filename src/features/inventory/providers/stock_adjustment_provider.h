#pragma once

// The stock adjustments screen's state: the server's adjustments loaded page after page (50 a page), a
// type filter applied to the loaded rows, and the recording of a new adjustment followed by a reload
// from page 1. A next page is asked for only while no load runs and counted only once it has come, so
// the list holds whole pages in order, each once; a reload from page 1 supersedes any load before it.
// The screen discards the holder once neither it nor its sheet is shown.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "core/result.h"
#include "features/inventory/models/stock_adjustment.h"
#include "providers/paged_list.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace kelvora {

// The rows are every one loaded, pages in order; errorMessage is also that of a refused adjustment
// (submitFailed tells it from a failed page, which stops the paging until Retry).
struct StockAdjustmentState : PagedListState<StockAdjustment> {
    bool isSubmitting = false;
    bool submitFailed = false;
    std::optional<QString> successMessage;
    std::optional<StockAdjustmentType> activeFilter;

    std::vector<StockAdjustment> filteredAdjustments() const;
};

class StockAdjustmentNotifier : public PagedList<StockAdjustment, StockAdjustmentState> {
    Q_OBJECT
public:
    static constexpr auto kAdded = "Stock adjusted successfully";

    struct Sources {
        std::function<QCoro::Task<Result<json>>(int page)> page;
        std::function<QCoro::Task<Result<json>>(json body)> add;
    };

    // Loads page 1 at once (not awaited).
    explicit StockAdjustmentNotifier(Sources sources);

    // Page 1 (reset) or the page after the last one loaded; a next page while a load runs, or when
    // nothing more is there, does nothing.
    QCoro::Task<void> loadAdjustments(bool reset = true);
    // True when the server took it; the list has then been loaded again from page 1.
    QCoro::Task<bool> addAdjustment(AddStockAdjustmentRequest request);
    // The given type, or none for every type; the active type again clears the filter.
    void setFilter(std::optional<StockAdjustmentType> type);

private:
    static QCoro::Task<Result<PageReply<StockAdjustment>>> readPage(Sources sources, int page);

    Sources m_sources;
};

std::unique_ptr<StockAdjustmentNotifier> createStockAdjustmentNotifier(Ref& ref);

inline const Provider<StockAdjustmentNotifier> stockAdjustmentProvider{
    QStringLiteral("stockAdjustments"), createStockAdjustmentNotifier, Lifetime::signedIn};

} // namespace kelvora
