// Prescriptions of an encounter below /api/hms/prescriptions: every save makes a new draft, listed for
// its encounter newest first (the one the doctor desk reopens) and for its patient; finalizing marks a
// draft ready for the pharmacy. Encounters, their notes and vital signs are in hms.cpp.

#include "records/hospital_records.h"
#include "routes/hms_shared.h"

#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <algorithm>

namespace kelvora::server {

namespace {

using namespace hms;

// Four routes keep prescriptions as separate JSON documents in the tenant's part of the store,
// tied to an encounter and a patient only by id. Creating one reads the encounter first, then
// copies chosen body members into a new document. The two lists filter the documents by one of
// those ids, and finalizing reads one document, changes it and writes it back whole. The handlers
// share only ctx, captured by reference, so it must outlive the router that holds them.
void registerPrescriptionRoutes(ServerContext& ctx)
{
    ctx.router.post(QStringLiteral("/api/hms/prescriptions"), Access::Tenant, BodyRule::record(kPrescriptionMembers),
                    [&ctx](Request& request) {
        const auto body = request.jsonObject();
        const QString tenant = request.tenantId();
        if (!body)
            return Response::error(400, QStringLiteral("Invalid request body"));
        const auto encounter = ctx.store.get(tenant, kEncounters, textField(*body, "encounterId"));
        if (!encounter)
            return Response::error(404, QStringLiteral("Encounter not found"));
        // "Closed" is the one status that refuses a prescription; an "Active" encounter, for
        // example, takes any number of them.
        if (textField(*encounter, "status") == QLatin1String("Closed"))
            return Response::error(409, QStringLiteral("The encounter is closed"));
        if (!body->contains("items") || !(*body)["items"].is_array())
            return Response::error(400, QStringLiteral("items must be a list"));
        // Built member by member, so a status or prescribedAt sent in the body is not taken over:
        // the document starts as "Draft" with the current time. A missing doctorId or patientId is
        // stored as an empty text.
        json doc{{"encounterId", (*body)["encounterId"]},
                 {"doctorId", body->value("doctorId", json(""))},
                 {"patientId", body->value("patientId", json(""))},
                 {"items", (*body)["items"]},
                 {"status", "Draft"},
                 {"prescribedAt", toStd(nowText())}};
        return Response::ofJson(ctx.store.insert(tenant, kPrescriptions, std::move(doc)), 201);
    });
    ctx.router.get(QStringLiteral("/api/hms/prescriptions/encounter/{id}"), Access::Tenant, [&ctx](Request& request) {
        std::vector<json> found = matching(ctx, request.tenantId(), kPrescriptions, "encounterId", request.param(QStringLiteral("id")));
        // Newest first relies on matching returning the documents in the order they were added;
        // reversed, the latest save is at index 0.
        std::reverse(found.begin(), found.end());
        return Response::ofJson(json(found));
    });
    ctx.router.get(QStringLiteral("/api/hms/prescriptions/patient/{id}"), Access::Tenant, [&ctx](Request& request) {
        return Response::ofJson(json(matching(ctx, request.tenantId(), kPrescriptions, "patientId", request.param(QStringLiteral("id")))));
    });
    ctx.router.put(QStringLiteral("/api/hms/prescriptions/{id}/finalize"), Access::Tenant, BodyRule::none(), [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        auto doc = ctx.store.get(tenant, kPrescriptions, request.param(QStringLiteral("id")));
        if (!doc)
            return Response::error(404, QStringLiteral("Prescription not found"));
        (*doc)["status"] = "Finalized";
        (*doc)["finalizedAt"] = toStd(nowText());
        return Response::ofJson(ctx.store.put(tenant, kPrescriptions, textField(*doc, "id"), *doc));
    });
}

} // namespace

KELVORA_ROUTE_FAMILY(hms_clinical, registerPrescriptionRoutes, nullptr)

} // namespace kelvora::server
