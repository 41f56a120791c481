// Test-only control routes below /__test/, present only when the server runs with --test-controls.
// They need no token; the server listens on the loopback address only.
//
//   POST   /__test/faults        add a fault: {"path": prefix, "mode": "delay"|"status"|"unauthorized"|"drop"|
//                                "malformed", "count": N (1; -1 until cleared), "method": "GET" (any), "delayMs": ms,
//                                "status": code (500), "body": text, "contentType": type,
//                                "afterHandling": bool (drop/malformed: handle the request first)}
//   GET    /__test/faults        the faults still armed
//   DELETE /__test/faults        disarm every fault
//   GET    /__test/last-code?email=a@b   {"email", "code", "purpose"} of the last code sent there; 404 if none
//   GET    /__test/requests?path=prefix[&method=M][&bodies=1]   {"count": requests seen whose path starts with
//                                prefix, "bodies": [their bodies as texts, in order] when asked}
//   DELETE /__test/requests      forget the requests seen
//   PUT    /__test/latest-version {"version": "1.6.0"}: the heartbeat then offers an update to older clients
//   POST   /__test/reset         faults, requests and codes all cleared
//   PUT    /__test/clock {"now": ISO 8601 moment}: the server's clock then reads that moment and runs on from
//                                it (what it dates and counts by day); DELETE /__test/clock: the machine's clock
//   GET    /__test/large-body?bytes=N[&cutAfter=M][&stallAfter=M]   N bytes of application/octet-stream made
//                                as they are sent (byte i is 'a' + i % 26), so a download of hundreds of
//                                megabytes needs neither memory nor disk here; cutAfter: the connection is
//                                cut after M bytes; stallAfter: nothing more is sent after M bytes
//   GET    /__test/routes        every route with the rule of its body: [{"method", "pattern", "access",
//                                "body": {"kind", "member", "limit", "least", "most", "members": [...]}}], so a
//                                test can walk every member of every route without being told of them

#include "core/route_family.h"
#include "core/router.h"
#include "core/server_clock.h"
#include "core/server_context.h"
#include "records/store_records.h"
#include "testing/test_controls.h"

namespace kelvora::server {

namespace {

Response addFault(TestControls& controls, Request& request)
{
    const auto body = request.jsonObject();
    if (!body)
        return Response::error(400, QStringLiteral("Invalid request body"));
    Fault fault;
    fault.pathPrefix = textField(*body, "path");
    const auto mode = faultModeFromText(textField(*body, "mode"));
    if (fault.pathPrefix.isEmpty() || !mode)
        return Response::error(400, QStringLiteral("path and a known mode are required"));
    fault.mode = *mode;
    fault.method = textField(*body, "method").toUpper();
    fault.remaining = body->value("count", 1);
    fault.delayMs = body->value("delayMs", 0);
    fault.status = body->value("status", 500);
    fault.body = textField(*body, "body").toUtf8();
    fault.contentType = textField(*body, "contentType").toUtf8();
    fault.afterHandling = flagOf(*body, "afterHandling", false);
    if ((fault.remaining < 1 && fault.remaining != -1) || fault.delayMs < 0 || (fault.mode == FaultMode::Status && (fault.status < 100 || fault.status > 599)))
        return Response::error(400, QStringLiteral("count, delayMs or status out of range"));
    controls.addFault(std::move(fault));
    return Response::ofJson(json{{"faults", controls.faultsJson()}});
}

const char* kindName(MemberKind kind)
{
    switch (kind) {
    case MemberKind::Text: return "Text";
    case MemberKind::Number: return "Number";
    case MemberKind::Whole: return "Whole";
    case MemberKind::Flag: return "Flag";
    case MemberKind::Scalar: return "Scalar";
    case MemberKind::Texts: return "Texts";
    case MemberKind::Record: return "Record";
    case MemberKind::Records: return "Records";
    case MemberKind::Json: return "Json";
    }
    return "";
}

json ruleJson(const MemberRule& rule)
{
    json out{{"member", rule.member}, {"kind", kindName(rule.kind)}, {"limit", rule.limit},
             {"least", rule.least}, {"most", rule.most}};
    if (rule.kind == MemberKind::Record || rule.kind == MemberKind::Records) {
        json members = json::array();
        for (const MemberRule& member : rule.members())
            members.push_back(ruleJson(member));
        out["members"] = std::move(members);
    }
    return out;
}

json routesJson(const Router& router)
{
    json out = json::array();
    for (const Router::Listed& route : router.routes()) {
        const char* access = route.access == Access::Public ? "Public" : route.access == Access::Tenant ? "Tenant" : "Admin";
        json body = route.body->kind() == BodyRule::Kind::Json ? ruleJson(route.body->shape()) : json(nullptr);
        if (route.body->kind() == BodyRule::Kind::Upload)
            body = json{{"kind", "Upload"}};
        out.push_back(json{{"method", toStd(route.method)}, {"pattern", toStd(route.pattern)}, {"access", access},
                           {"body", std::move(body)}});
    }
    return out;
}

void registerTestControlRoutes(ServerContext& ctx)
{
    if (!ctx.controls)
        return;
    TestControls& controls = *ctx.controls;
    Router& router = ctx.router;
    router.post(QStringLiteral("/__test/faults"), Access::Public, BodyRule::record(kFaultMembers),
                [&controls](Request& request) { return addFault(controls, request); });
    router.get(QStringLiteral("/__test/faults"), Access::Public,
               [&controls](Request&) { return Response::ofJson(json{{"faults", controls.faultsJson()}}); });
    router.del(QStringLiteral("/__test/faults"), Access::Public, [&controls](Request&) {
        controls.clearFaults();
        return Response::message(QStringLiteral("Faults cleared"));
    });
    router.get(QStringLiteral("/__test/last-code"), Access::Public, [&controls](Request& request) {
        const QString email = request.queryValue(QStringLiteral("email"));
        const auto code = controls.lastCode(email);
        if (!code)
            return Response::error(404, QStringLiteral("No code sent to this address"));
        return Response::ofJson(
            json{{"email", toStd(email)}, {"code", toStd(code->first)}, {"purpose", toStd(code->second)}});
    });
    router.get(QStringLiteral("/__test/requests"), Access::Public, [&controls](Request& request) {
        const QList<QByteArray> bodies = controls.requestBodies(request.queryValue(QStringLiteral("path")),
                                                                request.queryValue(QStringLiteral("method")));
        json answer{{"count", bodies.size()}};
        if (request.queryValue(QStringLiteral("bodies")) == QLatin1String("1")) {
            json texts = json::array();
            for (const QByteArray& body : bodies)
                texts.push_back(QString::fromUtf8(body).toStdString());  // a broken sequence as U+FFFD
            answer["bodies"] = std::move(texts);
        }
        return Response::ofJson(answer);
    });
    router.del(QStringLiteral("/__test/requests"), Access::Public, [&controls](Request&) {
        controls.clearRequests();
        return Response::message(QStringLiteral("Requests forgotten"));
    });
    router.put(QStringLiteral("/__test/latest-version"), Access::Public, BodyRule::record(kLatestVersionMembers), [&ctx](Request& request) {
        const auto body = request.jsonObject();
        const QString version = body ? textField(*body, "version") : QString();
        if (version.isEmpty())
            return Response::error(400, QStringLiteral("version is required"));
        ctx.latestAppVersion = version;
        return Response::ofJson(json{{"version", toStd(version)}});
    });
    router.get(QStringLiteral("/__test/large-body"), Access::Public, [](Request& request) {
        const auto count = [&request](const char* name) -> std::optional<qint64> {
            const QString text = request.queryValue(QString::fromLatin1(name));
            bool ok = false;
            const qint64 value = text.toLongLong(&ok);
            return ok && value >= 0 ? std::optional(value) : std::nullopt;
        };
        const auto length = count("bytes");
        if (!length)
            return Response::error(400, QStringLiteral("bytes is required"));
        auto body = std::make_shared<StreamedBody>();
        body->length = *length;
        body->chunk = [](qint64 offset, qint64 size) {
            QByteArray piece(size, Qt::Uninitialized);
            for (qint64 i = 0; i < size; ++i)
                piece[i] = char('a' + (offset + i) % 26);
            return piece;
        };
        body->cutAfter = count("cutAfter");
        body->stallAfter = count("stallAfter");
        Response response;
        response.contentType = "application/octet-stream";
        response.stream = std::move(body);
        return response;
    });
    router.put(QStringLiteral("/__test/clock"), Access::Public, BodyRule::record(kTestClockMembers), [](Request& request) {
        const auto body = request.jsonObject();
        const QDateTime moment = body ? QDateTime::fromString(textField(*body, "now"), Qt::ISODateWithMs) : QDateTime();
        if (!moment.isValid())
            return Response::error(400, QStringLiteral("now must be an ISO 8601 moment"));
        setServerClockOffsetMs(QDateTime::currentDateTime().msecsTo(moment));
        return Response::ofJson(json{{"now", toStd(serverNowUtc().toString(Qt::ISODateWithMs))}});
    });
    router.del(QStringLiteral("/__test/clock"), Access::Public, [](Request&) {
        setServerClockOffsetMs(0);
        return Response::message(QStringLiteral("Clock reset"));
    });
    router.get(QStringLiteral("/__test/routes"), Access::Public,
               [&router](Request&) { return Response::ofJson(routesJson(router)); });
    router.post(QStringLiteral("/__test/reset"), Access::Public, BodyRule::none(), [&controls, &ctx](Request&) {
        ctx.throttles.clear();
        controls.clearFaults();
        controls.clearRequests();
        controls.clearCodes();
        return Response::message(QStringLiteral("Reset"));
    });
}

}  // namespace

KELVORA_ROUTE_FAMILY(test_controls, registerTestControlRoutes, nullptr)

}  // namespace kelvora::server
