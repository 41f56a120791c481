// The operation theatres' board below /api/hms/ot/: a surgery is scheduled into a theatre (every
// member of the request required, the start an ISO 8601 moment), listed in its theatre's schedule by
// start time with its patient, surgeon and theatre nested, and moved between "Scheduled", "InProgress",
// "Completed" and "Cancelled".

#include "core/server_clock.h"
#include "core/tenant_clock.h"
#include "records/hospital_records.h"
#include "routes/hms_shared.h"

#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace kelvora::server {

namespace {

using namespace hms;

// Turns a stored surgery into the answer shared by the three routes below. It takes the record by
// value, so the nested objects do not reach the store, and reads patient and surgeon afresh, so a
// later change to either shows. If one is not found, its nested member is left out and the ids
// remain. The theatre is not looked up: its object is made from the id, so "OT-1" is both id and
// name.
json presentSurgery(ServerContext& ctx, const QString& tenant, json doc)
{
    if (auto patient = ctx.store.get(tenant, kPatients, textField(doc, "patientId")))
        doc["patient"] = presentPatient(*patient);
    if (auto surgeon = ctx.store.get(tenant, kDoctors, textField(doc, "primarySurgeonId")))
        doc["primarySurgeon"] = *surgeon;
    const QString theatre = textField(doc, "operationTheatreId");
    doc["operationTheatre"] = json{{"id", toStd(theatre)}, {"name", toStd(theatre)}, {"isOperational", true}};
    return doc;
}

void registerTheatreRoutes(ServerContext& ctx)
{
    // Lists the theatre's surgeries of all days and statuses, cancelled ones included; nothing is
    // filtered but the theatre.
    ctx.router.get(QStringLiteral("/api/hms/ot/theatres/{id}/schedule"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        std::vector<json> found = matching(ctx, tenant, kSurgeries, "operationTheatreId", request.param(QStringLiteral("id")));
        // Start times are compared as texts. That gives the order in time because they are stored
        // in UTC in one fixed-width format, so a writer using another offset or format would break
        // the sorting. Surgeries with equal starts keep the order in which they were found.
        std::stable_sort(found.begin(), found.end(), [](const json& a, const json& b) {
            return textField(a, "scheduledStartTime") < textField(b, "scheduledStartTime");
        });
        json out = json::array();
        for (json& s : found)
            out.push_back(presentSurgery(ctx, tenant, std::move(s)));
        return Response::ofJson(out);
    });
    ctx.router.post(QStringLiteral("/api/hms/ot/surgeries"), Access::Tenant, BodyRule::record(kSurgeryMembers),
                    [&ctx](Request& request) {
        const auto body = request.jsonObject();
        const QString tenant = request.tenantId();
        if (!body)
            return Response::error(400, QStringLiteral("Invalid request body"));
        // The first missing member in this order is the one named in the error. A text of nothing
        // but spaces counts as missing.
        for (const char* key : {"operationTheatreId", "patientId", "encounterId", "primarySurgeonId", "surgeryName", "scheduledStartTime"})
            if (textField(*body, key).trimmed().isEmpty())
                return Response::error(400, QStringLiteral("%1 is required").arg(QLatin1String(key)));
        // Qt reports an unreadable text through an invalid value and does not throw, hence the
        // isValid check before the start is used.
        const QDateTime start = QDateTime::fromString(textField(*body, "scheduledStartTime"), Qt::ISODateWithMs);
        if (!start.isValid())
            return Response::error(400, QStringLiteral("scheduledStartTime is not a date and time"));
        // The patient and the surgeon are looked up within the caller's tenant, so an id known to
        // another tenant alone is refused as not found.
        if (!ctx.store.get(tenant, kPatients, textField(*body, "patientId")))
            return Response::error(400, QStringLiteral("Patient not found"));
        const auto surgeon = ctx.store.get(tenant, kDoctors, textField(*body, "primarySurgeonId"));
        if (!surgeon)
            return Response::error(400, QStringLiteral("Surgeon not found"));
        if (!flagOf(*surgeon, "isActive", true))
            return Response::error(400, QStringLiteral("The surgeon is not active"));
        // The record is built member by member, so anything else in the body is not stored, and a
        // new surgery starts as "Scheduled" whatever was sent. The start is rewritten to UTC,
        // which the schedule's sorting relies on: 09:30 at +05:30 is kept as 04:00:00.000Z.
        json doc{{"operationTheatreId", (*body)["operationTheatreId"]}, {"patientId", (*body)["patientId"]},
                 {"encounterId", (*body)["encounterId"]},               {"primarySurgeonId", (*body)["primarySurgeonId"]},
                 {"surgeryName", (*body)["surgeryName"]},               {"scheduledStartTime", toStd(start.toUTC().toString(Qt::ISODateWithMs))},
                 {"status", "Scheduled"}};
        // The answer is made from what insert returns, not from the local document.
        return Response::ofJson(presentSurgery(ctx, tenant, ctx.store.insert(tenant, kSurgeries, std::move(doc))), 201);
    });
    ctx.router.put(QStringLiteral("/api/hms/ot/surgeries/{id}/status"), Access::Tenant, BodyRule::record(kSurgeryStatusMembers),
                   [&ctx](Request& request) {
        // The comparison is exact, so "completed" in lower case is refused. Being static, the set
        // is built once and shared by later requests.
        static const QSet<QString> statuses{QStringLiteral("Scheduled"), QStringLiteral("InProgress"), QStringLiteral("Completed"),
                                            QStringLiteral("Cancelled")};
        const auto body = request.jsonObject();
        const QString tenant = request.tenantId();
        // An unreadable body gives an empty status, which is not in the set, so it ends in the
        // same 400 as an unknown one.
        const QString status = body ? textField(*body, "status") : QString();
        if (!statuses.contains(status))
            return Response::error(400, QStringLiteral("Unknown surgery status"));
        auto doc = ctx.store.get(tenant, kSurgeries, request.param(QStringLiteral("id")));
        if (!doc)
            return Response::error(404, QStringLiteral("Surgery not found"));
        // A surgery that has been done is not put back on the schedule (nor in progress, nor cancelled).
        if (textField(*doc, "status") == QLatin1String("Completed") && status != QLatin1String("Completed"))
            return Response::error(409, QStringLiteral("A completed surgery cannot become %1").arg(status));
        (*doc)["status"] = toStd(status);
        // The end is the moment of this request on the server's clock; no time is taken from the
        // body.
        if (status == QLatin1String("Completed"))
            (*doc)["actualEndTime"] = toStd(nowText());
        return Response::ofJson(presentSurgery(ctx, tenant, ctx.store.put(tenant, kSurgeries, textField(*doc, "id"), *doc)));
    });
}

// Today's list of the demo hospital's first theatre.
void seedTheatreDemo(ServerContext& ctx)
{
    // Seeds nothing if the tenant already has surgeries, so a restart does not add the list again.
    // It also needs patients to exist, so the patients' demo data must be in place before this
    // runs.
    const QString tenant = QStringLiteral("carewell");
    if (ctx.store.list(tenant, kSurgeries).total > 0 || ctx.store.list(tenant, kPatients).total == 0)
        return;
    // Takes a time on the tenant's clock today and writes it in the same UTC format as the
    // scheduling route, so that seeded and requested surgeries sort together.
    const auto at = [](int hour, int minute) {
        return toStd(QDateTime(serverToday(), QTime(hour, minute), tenantZone()).toUTC().toString(Qt::ISODateWithMs));
    };
    struct Demo {
        const char* patient;
        const char* surgeon;
        const char* name;
        int hour;
        int minute;
        const char* status;
    };
    // The ids are written without a lookup. They have to match the demo patients and doctors, or
    // presentSurgery leaves the nested objects out.
    const Demo demos[] = {{"pat-4", "doc-1", "Laparoscopic Cholecystectomy", 9, 30, "Completed"},
                          {"pat-6", "doc-3", "Appendectomy", 11, 0, "InProgress"},
                          {"pat-2", "doc-1", "Hernia Repair", 14, 30, "Scheduled"},
                          {"pat-3", "doc-2", "Knee Arthroscopy", 16, 0, "Scheduled"}};
    // The four surgeries are inserted in one transaction. The guard above looks for any surgery at
    // all, so a half-filled list would not be completed by a later run.
    ctx.store.transaction([&] {
        for (const Demo& d : demos)
            ctx.store.insert(tenant, kSurgeries,
                             json{{"operationTheatreId", "OT-1"}, {"patientId", d.patient}, {"encounterId", "DUMMY-ENC"},
                                  {"primarySurgeonId", d.surgeon}, {"surgeryName", d.name},
                                  {"scheduledStartTime", at(d.hour, d.minute)}, {"status", d.status}});
        return 0;
    });
}

} // namespace

KELVORA_ROUTE_FAMILY(hms_ot, registerTheatreRoutes, seedTheatreDemo)

} // namespace kelvora::server
