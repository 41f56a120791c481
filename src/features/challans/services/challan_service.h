#pragma once

// The client of the challan calls below /api/challan: outgoing challans (list, read, create, update,
// cancel, delete) and incoming ones (list, read, update, delete, reconcile, undo a reconciliation). Every
// call gives a Result whose failure text can be shown as it is; nothing is kept but the shared client.

#include "core/container/provider_container.h"
#include "core/result.h"
#include "features/challans/models/challan_models.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace kelvora {

// The text of a reply that is not a success: the body's message, title or error, in that order; a body
// that is plain text; else "Server error <status>".
QString challanReplyError(const ApiResponse& reply);
// The text of a transport error: the message of its reply's body, else its own text, else
// "Network error: failed to <action>".
QString challanNetworkError(const ApiError& error, const QString& action);

class ChallanRepository {
public:
    static constexpr int pageSize = 25;
    // Texts of a create or update the server made but answered without the challan. The failure carries
    // the reply's status (200 or 201), so a caller can tell the challan was stored.
    static inline const QString createdWithoutBody = QStringLiteral("Challan created but no response data received");
    static inline const QString updatedWithoutBody = QStringLiteral("Challan updated but no response data received");

    explicit ChallanRepository(ApiClient& api) : m_api(api) {}

    // `search` sent only when not empty, `status` only when not "All".
    QCoro::Task<Result<std::vector<ChallanListItem>>> getChallans(int page, QString search, QString status);
    QCoro::Task<Result<ChallanDetail>> createChallan(json body);
    QCoro::Task<Result<ChallanDetail>> updateChallan(QString id, json body);
    QCoro::Task<Result<ChallanDetail>> getChallanById(QString id);
    QCoro::Task<Result<bool>> deleteChallan(QString id);
    // PATCH without a body.
    QCoro::Task<Result<bool>> cancelChallan(QString id);

    QCoro::Task<Result<std::vector<IncomingChallanListItem>>> getIncomingChallans(QString status);
    QCoro::Task<Result<ChallanDetail>> getIncomingChallanById(QString id);
    QCoro::Task<Result<ChallanDetail>> updateIncomingChallan(QString id, json body);
    QCoro::Task<Result<bool>> deleteIncomingChallan(QString id);
    QCoro::Task<Result<ReconcileResponse>> reconcileChallan(QString id, json body);
    QCoro::Task<Result<bool>> unreconcileIncomingChallan(QString id);

private:
    ApiClient& m_api;
};

inline const Provider<ChallanRepository> challanRepositoryProvider{
    QStringLiteral("challanRepository"),
    [](Ref& ref) { return std::make_unique<ChallanRepository>(ref.watch(httpClientProvider)); }};

} // namespace kelvora
