#pragma once

// The purchase price history across all medicines (GET /api/v1/price-history): purchase lines as the
// server lists them, filtered by medicine name, supplier and dates, one page at a time.

#include "core/container/provider_container.h"
#include "core/result.h"
#include "models/medicine_price_history.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <optional>
#include <vector>

namespace kelvora {

// One page of the history: its lines in the server's order, and how many lines match the filters.
struct PriceHistoryPage {
    std::vector<MedicinePriceHistoryDto> items;
    int total = 0;
};

struct PriceHistoryQuery {
    int page = 1;
    int pageSize = 20;
    std::optional<QString> searchQuery; // medicine name; sent as given (blanks too) unless empty
    std::optional<QString> supplierId;  // sent unless empty
    std::optional<QDateTime> startDate; // sent as the local wall-clock time, yyyy-MM-ddTHH:mm:ss.SSS
    std::optional<QDateTime> endDate;
};

class PriceHistoryService {
public:
    explicit PriceHistoryService(ApiClient& api) : m_api(api) {}

    // Failures: another status than 200 below 500 gives "Failed to fetch global price history" with the
    // status, as does a reply of 200 whose `items` is no list or holds a line that cannot be read; no
    // reply (or a 5xx) gives the server's `message`, else the transport's text, else "Network error
    // fetching global price history", without a status. A reply without `total` counts its lines.
    QCoro::Task<Result<PriceHistoryPage>> getGlobalPriceHistory(PriceHistoryQuery query);

private:
    ApiClient& m_api;
};

extern const Provider<PriceHistoryService> priceHistoryServiceProvider;

} // namespace kelvora
