// The hospital's other collections below /api/hms/: the laboratory's tests and orders, the theatre and
// insurance. Most are plain collections (bare lists); only what the client relies on has rules of its
// own. The masters (roster, departments, tariff) are in hms_admin.cpp, the reports in hms_reports.cpp,
// wards, beds and admissions in hms_wards.cpp, the lab panels in hms_lab_master.cpp.

#include "records/hospital_desk_records.h"
#include "routes/hms_shared.h"

#include "core/collection_routes.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <QSet>

namespace kelvora::server {

namespace {

using namespace hms;

void registerLabAndTariff(ServerContext& ctx)
{
    // The test list (the active catalogue: a deactivated test is left out) comes inside `data`, filtered
    // by `q` (name or code) and `category`.
    ctx.router.get(QStringLiteral("/api/hms/lab/tests"), Access::Tenant, [&ctx](Request& request) {
        const QString q = request.queryValue(QStringLiteral("q")).trimmed();
        const QString category = request.queryValue(QStringLiteral("category"));
        // A client sends no `q` rather than a blank one.
        if (request.query.hasQueryItem(QStringLiteral("q")) && q.isEmpty())
            return Response::error(400, QStringLiteral("The search text is blank"));
        json data = json::array();
        for (json& doc : all(ctx, request.tenantId(), kLabTests)) {
            if (!flagOf(doc, "isActive", true))
                continue;
            if (!category.isEmpty() && textField(doc, "category") != category)
                continue;
            if (!q.isEmpty() && !textField(doc, "testName").contains(q, Qt::CaseInsensitive)
                && !textField(doc, "testCode").contains(q, Qt::CaseInsensitive))
                continue;
            data.push_back(std::move(doc));
        }
        const auto count = data.size();
        return Response::ofJson(json{{"data", std::move(data)}, {"totalCount", count}});
    });
    ctx.router.get(QStringLiteral("/api/hms/lab/tests/categories"), Access::Tenant, [&ctx](Request& request) {
        QStringList categories;
        for (const json& doc : all(ctx, request.tenantId(), kLabTests))
            if (const QString c = textField(doc, "category"); !c.isEmpty() && !categories.contains(c))
                categories.push_back(c);
        json out = json::array();
        for (const QString& c : categories)
            out.push_back(toStd(c));
        return Response::ofJson(out);
    });
    CollectionOptions tests = plainCollection(kLabTests);
    tests.members = kLabTestMembers;
    tests.allowList = false;
    // A test is never removed: DELETE deactivates it, as past orders and printed reports still name it.
    tests.allowDelete = false;
    addCollectionRoutes(ctx, QStringLiteral("/api/hms/lab/tests"), tests);
    ctx.router.del(QStringLiteral("/api/hms/lab/tests/{id}"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        const QString id = request.param(QStringLiteral("id"));
        auto doc = ctx.store.get(tenant, kLabTests, id);
        if (!doc)
            return Response::error(404, QStringLiteral("Not found"));
        (*doc)["isActive"] = false;
        ctx.store.put(tenant, kLabTests, id, *doc);
        return Response::message(QStringLiteral("Test deactivated"));
    });

}

void registerInsurance(ServerContext& ctx)
{
    CollectionOptions companies = plainCollection(kInsuranceCompanies);
    companies.members = kInsuranceCompanyMembers;
    companies.validate = [](Request&, json& doc, const json*) -> std::optional<Response> {
        if (textField(doc, "name").trimmed().isEmpty() || textField(doc, "code").trimmed().isEmpty())
            return Response::error(400, QStringLiteral("Name and code are required"));
        return std::nullopt;
    };
    // A company is never removed: DELETE marks it inactive, as claims and pre-authorisations still name it.
    companies.allowDelete = false;
    addCollectionRoutes(ctx, QStringLiteral("/api/hms/insurance/companies"), companies);
    ctx.router.del(QStringLiteral("/api/hms/insurance/companies/{id}"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        const QString id = request.param(QStringLiteral("id"));
        auto doc = ctx.store.get(tenant, kInsuranceCompanies, id);
        if (!doc)
            return Response::error(404, QStringLiteral("Not found"));
        (*doc)["isActive"] = false;
        ctx.store.put(tenant, kInsuranceCompanies, id, *doc);
        return Response::empty(204);
    });

    CollectionOptions preAuths = plainCollection(QStringLiteral("hms_pre_auths"));
    preAuths.members = kPreAuthMembers;
    // New requests and claims carry their patient (a claim: its invoice with the patient, and its company)
    // as they were when filed.
    preAuths.validate = [&ctx](Request& request, json& doc, const json* existing) -> std::optional<Response> {
        if (!existing) {
            doc["status"] = "Pending";
            doc["requestedDate"] = toStd(nowText());
            if (auto patient = ctx.store.get(request.tenantId(), kPatients, textField(doc, "patientId")))
                doc["patient"] = *patient;
        }
        return std::nullopt;
    };
    addCollectionRoutes(ctx, QStringLiteral("/api/hms/insurance/pre-auth"), preAuths);

    CollectionOptions claims = plainCollection(QStringLiteral("hms_claims"));
    claims.members = kClaimMembers;
    claims.validate = [&ctx](Request& request, json& doc, const json* existing) -> std::optional<Response> {
        if (!existing) {
            const QString tenant = request.tenantId();
            doc["status"] = "Submitted";
            doc["submittedDate"] = toStd(nowText());
            if (auto invoice = ctx.store.get(tenant, kInvoices, textField(doc, "patientInvoiceId"))) {
                if (auto patient = ctx.store.get(tenant, kPatients, textField(*invoice, "patientId")))
                    (*invoice)["patient"] = *patient;
                doc["patientInvoice"] = *invoice;
            }
            if (auto company = ctx.store.get(tenant, kInsuranceCompanies, textField(doc, "insuranceCompanyId")))
                doc["insuranceCompany"] = *company;
        }
        return std::nullopt;
    };
    addCollectionRoutes(ctx, QStringLiteral("/api/hms/insurance/claims"), claims);

    // The decisions on a pre-authorisation and a claim's status: the given members (those of the route's
    // table) merged in.
    const auto decide = [&ctx](QString collection, QString status) {
        return [&ctx, collection, status](Request& request) {
            const QString tenant = request.tenantId();
            const QString id = request.param(QStringLiteral("id"));
            auto doc = ctx.store.get(tenant, collection, id);
            if (!doc)
                return Response::error(404, QStringLiteral("Not found"));
            if (auto body = request.jsonObject())
                for (const auto& [key, value] : body->items())
                    (*doc)[key] = value;
            if (!status.isEmpty())
                (*doc)["status"] = toStd(status);
            return Response::ofJson(ctx.store.put(tenant, collection, id, *doc));
        };
    };
    ctx.router.put(QStringLiteral("/api/hms/insurance/pre-auth/{id}/approve"), Access::Tenant, BodyRule::record(kPreAuthDecisionMembers),
                   decide(QStringLiteral("hms_pre_auths"), QStringLiteral("Approved")));
    ctx.router.put(QStringLiteral("/api/hms/insurance/pre-auth/{id}/deny"), Access::Tenant, BodyRule::record(kPreAuthDecisionMembers),
                   decide(QStringLiteral("hms_pre_auths"), QStringLiteral("Denied")));
    ctx.router.put(QStringLiteral("/api/hms/insurance/claims/{id}/status"), Access::Tenant, BodyRule::record(kClaimStatusMembers),
                   decide(QStringLiteral("hms_claims"), {}));

}

void registerHmsCatalogueRoutes(ServerContext& ctx)
{
    registerLabAndTariff(ctx);
    registerInsurance(ctx);
}

} // namespace

KELVORA_ROUTE_FAMILY(hms_catalogue, registerHmsCatalogueRoutes, nullptr)

} // namespace kelvora::server
