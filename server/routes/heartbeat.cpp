// The heartbeat: POST /api/heartbeat from a signed-in client once a minute (answers whether a newer
// client version exists), HEAD /api/heartbeat as the reachability probe (any answer will do, so it needs
// no token).

#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/store_records.h"

#include <QDateTime>
#include <QVersionNumber>

namespace kelvora::server {

namespace {

void registerHeartbeatRoutes(ServerContext& ctx)
{
    ctx.router.post(QStringLiteral("/api/heartbeat"), Access::Tenant, BodyRule::record(kHeartbeatMembers), [&ctx](Request& request) {
        const auto body = request.jsonObject();
        const QString appVersion = body ? textField(*body, "appVersion") : QString();
        const auto running = QVersionNumber::fromString(appVersion);
        const auto latest = QVersionNumber::fromString(ctx.latestAppVersion);
        const bool updateAvailable = !running.isNull() && running < latest;
        return Response::ofJson(json{{"status", "ok"},
                                     {"updateAvailable", updateAvailable},
                                     {"latestVersion", toStd(ctx.latestAppVersion)},
                                     {"serverTime", toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}});
    });
    ctx.router.add(QStringLiteral("HEAD"), QStringLiteral("/api/heartbeat"), Access::Public, BodyRule::none(),
                   [](Request&) { return Response::empty(200); });
}

}  // namespace

KELVORA_ROUTE_FAMILY(heartbeat, registerHeartbeatRoutes, nullptr)

}  // namespace kelvora::server
