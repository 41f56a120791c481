// The store's settings: GET /api/store-settings and PUT /api/store-settings. PUT replaces the whole
// record: a member the client leaves out is gone afterwards (the client leaves out the logo, signature,
// invoice prefix and sequence start when it has none). Everybody signed in reads them (they are printed
// on every invoice); only an administrator changes them. The body is held to the settings' table
// (kStoreSettingsMembers, records/store_records.h): each text to the length a store needs, refused with
// 400 naming it, and what the settings do not know dropped, so a save never makes the server hold, log
// and send back megabytes of an address.

#include "auth/account_store.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/store_records.h"

namespace kelvora::server {

namespace {

const QString kCollection = QStringLiteral("settings");
const QString kStoreId = QStringLiteral("store");

// The texts every save stores ("" when one is not a text), and those it stores only when given as texts.
const char* const kTextMembers[] = {"name", "email", "phone", "address", "gstNumber", "licenseNumber",
                                    "foodLicenceNumber", "termsAndConditions", "state", "stateCode"};
const char* const kOptionalTextMembers[] = {"storeLogo", "storeSignature", "storeSignatureType",
                                            "storeSignatureText", "invoicePrefix"};

json defaultSettings(ServerContext& ctx, const QString& tenantId)
{
    const auto tenant = ctx.accounts.tenant(tenantId);
    return json{{"name", toStd(tenant ? textField(*tenant, "name") : QString())},
                {"email", ""},
                {"phone", ""},
                {"address", ""},
                {"gstNumber", ""},
                {"licenseNumber", ""},
                {"foodLicenceNumber", ""},
                {"termsAndConditions", ""},
                {"defaultDiscountPercent", 0.0},
                {"state", ""},
                {"stateCode", ""}};
}

json stored(ServerContext& ctx, const QString& tenantId)
{
    auto doc = ctx.store.get(tenantId, kCollection, kStoreId);
    json settings = doc ? *doc : defaultSettings(ctx, tenantId);
    settings.erase("id");
    settings["subdomain"] = toStd(tenantId);
    return settings;
}

Response getSettings(ServerContext& ctx, Request& request)
{
    return Response::ofJson(stored(ctx, request.tenantId()));
}

Response putSettings(ServerContext& ctx, Request& request)
{
    // The document the dispatcher read, not a copy of it: the body may carry megabytes of a logo.
    const json& read = request.jsonBody();
    if (!read.is_object())
        return Response::error(400, QStringLiteral("Invalid request body"));
    const json* body = &read;
    if (textField(*body, "name").trimmed().isEmpty())
        return Response::error(400, QStringLiteral("Pharmacy name is required"));

    json doc = json::object();
    for (const char* key : kTextMembers)
        doc[key] = toStd(textField(*body, key));
    const auto discount = body->find("defaultDiscountPercent");
    if (discount != body->end() && !discount->is_null() && !discount->is_number())
        return Response::error(400, QStringLiteral("defaultDiscountPercent must be a number"));
    doc["defaultDiscountPercent"] = discount != body->end() && discount->is_number() ? discount->get<double>() : 0.0;
    for (const char* key : kOptionalTextMembers) {
        const auto it = body->find(key);
        if (it != body->end() && it->is_string())
            doc[key] = *it;
    }
    const auto sequence = body->find("invoiceSequenceStart");
    if (sequence != body->end() && !sequence->is_null()) {
        if (!sequence->is_number_integer() || sequence->get<qint64>() < 0)
            return Response::error(400, QStringLiteral("invoiceSequenceStart must be a whole number"));
        doc["invoiceSequenceStart"] = *sequence;
    }
    ctx.store.put(request.tenantId(), kCollection, kStoreId, doc);
    return Response::message(QStringLiteral("Settings updated"));
}

void registerStoreSettingsRoutes(ServerContext& ctx)
{
    ctx.router.get(QStringLiteral("/api/store-settings"), Access::Tenant,
                   [&ctx](Request& request) { return getSettings(ctx, request); });
    // The logo travels inside the settings, as the picked file's base64.
    ctx.router.put(QStringLiteral("/api/store-settings"), Access::Admin, BodyRule::record(kStoreSettingsMembers),
                   [&ctx](Request& request) { return putSettings(ctx, request); }, kUploadBodyLimit);
}

void seedStoreSettingsDemo(ServerContext& ctx)
{
    if (ctx.store.get(QStringLiteral("greenlife"), kCollection, kStoreId))
        return;
    ctx.store.put(QStringLiteral("greenlife"), kCollection, kStoreId,
                  json{{"name", "GreenLife Pharmacy"},
                       {"email", "contact@greenlife.test"},
                       {"phone", "9876543210"},
                       {"address", "12 MG Road, Bengaluru"},
                       {"gstNumber", "29ABCDE1234F1Z5"},
                       {"licenseNumber", "KA-BLR-20B-12345"},
                       {"foodLicenceNumber", ""},
                       {"termsAndConditions", "Goods once sold will not be taken back."},
                       {"defaultDiscountPercent", 0.0},
                       {"state", "Karnataka"},
                       {"stateCode", "29"},
                       {"storeSignatureType", "upload"}});
}

}  // namespace

KELVORA_ROUTE_FAMILY(store_settings, registerStoreSettingsRoutes, seedStoreSettingsDemo)

}  // namespace kelvora::server
