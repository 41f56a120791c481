#pragma once

// The one call behind the home screen: GET /api/dashboard, read into DashboardStats.
//
// Outcomes: a 2xx reply whose body reads as the record is a Success. Every other outcome is a Failure
// whose text can be shown as it is: a reply of another status gives the server's `message` (else
// "Server error (<status>)") with the status; a body that is no JSON, or JSON of another shape,
// "Invalid response format from server"; no body "Empty response from server"; no reply at all the
// shared client's text.

#include "core/container/provider_container.h"
#include "core/result.h"
#include "models/dashboard_stats.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace kelvora::dashboard {

class DashboardService {
public:
    static inline const QString invalidReply = QStringLiteral("Invalid response format from server");
    static inline const QString emptyReply = QStringLiteral("Empty response from server");

    // The shared client is looked up at each call: a new one after a change of server takes over.
    explicit DashboardService(std::function<ApiClient&()> client) : m_client(std::move(client)) {}

    QCoro::Task<Result<DashboardStats>> getDashboardStats();

    // The reply judged as getDashboardStats judges it.
    static Result<DashboardStats> read(const ApiResponse& reply);

private:
    std::function<ApiClient&()> m_client;
};

// The service finds the shared client of the moment at each call, so a change of server needs no new one.
inline const Provider<DashboardService> dashboardServiceProvider{
    QStringLiteral("dashboardService"),
    [](Ref& ref) { return std::make_unique<DashboardService>(ref.read(httpClientProvider)); }};

} // namespace kelvora::dashboard
